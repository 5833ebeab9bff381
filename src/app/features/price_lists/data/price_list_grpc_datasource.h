#pragma once
// The client of the server's price-list service: requests built from the editor's
// records, answers mapped back, and every gRPC refusal replaced by the price-list
// exception of its status (other failures pass unchanged). It never retries.
#include "features/price_lists/domain/price_list_api.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class ApiClients;

namespace pricelist {
class PriceListItem;
class PriceListEntry;
class SetPriceListItemsRequest;
}  // namespace pricelist

// Mappings of the service's messages, kept apart so tests can read them.
PriceListEntity priceListFromMessage(const pricelist::PriceListItem& item);
PriceListEntryDto priceListEntryDtoFromMessage(const pricelist::PriceListEntry& entry);
// Upserts carry the cents as gross (`unitPriceCents`) or net (`netPriceCents`) by the
// list's tax flag, the other amount 0; removes name the product or the service.
pricelist::SetPriceListItemsRequest setItemsRequest(const QString& id, bool includeTax,
                                                    const QList<PriceItemRef>& removes,
                                                    const QList<std::pair<PriceItemRef, int64_t>>& prices);

class PriceListGrpcDatasource : public PriceListApi {
 public:
  explicit PriceListGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  [[nodiscard]] Future<QList<PriceListEntity>> listPriceLists() override;
  [[nodiscard]] Future<PriceListEntity> getPriceList(const QString& id) override;
  [[nodiscard]] Future<PriceListEntity> createPriceList(const QString& name, bool includeTax, const QStringList& storeIds) override;
  [[nodiscard]] Future<PriceListEntity> updatePriceList(const QString& id, const QString& name, bool includeTax,
                                           const QStringList& storeIds) override;
  [[nodiscard]] Future<PriceListEntity> setItems(const QString& id, bool includeTax, const QList<PriceItemRef>& removes,
                                    const QList<std::pair<PriceItemRef, int64_t>>& prices) override;
  [[nodiscard]] Future<void> deletePriceList(const QString& id) override;
  [[nodiscard]] Future<QList<ItemListPriceEntity>> listItemPrices(const PriceItemRef& ref) override;
  // The entries that apply to the terminal, from `lastUpdatedAt` on (the sync's pull).
  [[nodiscard]] Future<PriceListSyncResult> getPriceListSync(const QString& deviceId, const QString& lastUpdatedAt);

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
