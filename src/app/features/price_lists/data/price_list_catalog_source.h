#pragma once
// The local catalogue of the session's organisation as rows of the price-list editor:
// the editor's item search and the rows of the items a list prices.
#include "features/price_lists/domain/price_list_api.h"
#include "platform/future.h"

#include <functional>
#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
struct Product;
struct Service;
}  // namespace db

// The row rules: products show their category path, else the SKU; services their
// category path, else "Servicio".
PriceRowItem priceRowOfProduct(const db::Product& product);
PriceRowItem priceRowOfService(const db::Service& service);
// The row of an item that the terminal's catalogue lacks.
PriceRowItem placeholderPriceRow(const PriceItemRef& ref);

class PriceListCatalogSource : public PriceListCatalog {
 public:
  static constexpr int kSearchLimit = 100;

  // `orgId` gives the session's organisation (empty text when there is none) at each call.
  PriceListCatalogSource(std::shared_ptr<db::AppDatabase> database, std::function<QString()> orgId)
      : database_(std::move(database)), orgId_(std::move(orgId)) {}

  [[nodiscard]] Future<QList<PriceRowItem>> search(const QString& query) override;
  [[nodiscard]] Future<QList<PriceRowItem>> byRefs(const QList<PriceItemRef>& refs) override;

 private:
  std::shared_ptr<db::AppDatabase> database_;
  std::function<QString()> orgId_;
};

}  // namespace morvia
