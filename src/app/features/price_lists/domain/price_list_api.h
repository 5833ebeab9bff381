#pragma once
// What the price-list screens and the editor need of the server, so that the editor's
// save sequence can be driven by a recording client in tests.
#include "features/price_lists/domain/price_list_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <utility>

namespace morvia {

class PriceListApi {
 public:
  virtual ~PriceListApi() = default;
  [[nodiscard]] virtual Future<QList<PriceListEntity>> listPriceLists() = 0;
  [[nodiscard]] virtual Future<PriceListEntity> getPriceList(const QString& id) = 0;
  [[nodiscard]] virtual Future<PriceListEntity> createPriceList(const QString& name, bool includeTax, const QStringList& storeIds) = 0;
  [[nodiscard]] virtual Future<PriceListEntity> updatePriceList(const QString& id, const QString& name, bool includeTax,
                                                   const QStringList& storeIds) = 0;
  // `prices` in cents, in order.
  [[nodiscard]] virtual Future<PriceListEntity> setItems(const QString& id, bool includeTax, const QList<PriceItemRef>& removes,
                                            const QList<std::pair<PriceItemRef, int64_t>>& prices) = 0;
  [[nodiscard]] virtual Future<void> deletePriceList(const QString& id) = 0;
  [[nodiscard]] virtual Future<QList<ItemListPriceEntity>> listItemPrices(const PriceItemRef& ref) = 0;
};

// The local catalogue as editor rows.
class PriceListCatalog {
 public:
  virtual ~PriceListCatalog() = default;
  // Products first (at most 100), then services (at most 100).
  [[nodiscard]] virtual Future<QList<PriceRowItem>> search(const QString& query) = 0;
  // One row per reference, in order; placeholders for items the terminal lacks.
  [[nodiscard]] virtual Future<QList<PriceRowItem>> byRefs(const QList<PriceItemRef>& refs) = 0;
};

}  // namespace morvia
