/*
 * Sends the price-list operations to the server and maps the answers to the app's own records.
 * Each operation takes the same path: it fills a protobuf request, makes a client from the shared
 * clients, and hands the pending call to the mapped call with the function that translates
 * failures and the one that reads the answer. Operations that answer with lists share one mapping,
 * while the terminal's pull uses a flatter one that keeps the raw ids and the active flag. No
 * state is kept from one call to the next besides the shared clients.
 */
#include "features/price_lists/data/price_list_grpc_datasource.h"

#include "core/grpc/clients/price_list_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "core/session/api_clients.h"
#include "core/utils/server_time.h"
#include "core/utils/wire_text.h"
#include "features/price_lists/domain/price_list_exception.h"
#include "platform/background_pool.h"

namespace morvia {

// A list may hold 100,000 entries (a list's prices, the lists of an item, the lists of the
// organisation): every answer that holds one is mapped on the program's pool, never on the
// thread the call finishes on.

namespace {

// The texts of the answers mapped below all pass through here, so a change to how wire text is
// read belongs in this one place.
QString text(const std::string& s) { return cappedFromWire(s); }

QStringList texts(const google::protobuf::RepeatedPtrField<std::string>& items) {
  QStringList result;
  result.reserve(items.size());
  for (const auto& s : items) result.append(text(s));
  return result;
}

// Appends without clearing, so the target has to start empty; the callers pass the field of a
// request they have just built. Order and duplicates are kept.
template <class Repeated>
void fillIds(Repeated* out, const QStringList& ids) {
  for (const auto& id : ids) out->Add(id.toStdString());
}

// Fits any message that has both id setters: upserts, removes and the item-price query. Just one
// of the two is set, and the other stays empty.
template <class Target>
void fillTarget(Target* target, const PriceItemRef& ref) {
  if (ref.isService) {
    target->set_service_id(ref.id.toStdString());
  } else {
    target->set_product_id(ref.id.toStdString());
  }
}

}  // namespace

PriceListEntity priceListFromMessage(const pricelist::PriceListItem& item) {
  PriceListEntity list;
  list.id = text(item.id());
  list.name = text(item.name());
  list.includeTax = item.prices_include_tax();
  list.storeIds = texts(item.store_ids());
  // The server's own count, copied as sent and not derived from the entries mapped below, so the
  // two need not agree.
  list.entryCount = item.entry_count();
  list.entries = mappedList<PriceListEntryEntity>(item.entries(), [](const pricelist::PriceListEntry& e) {
    PriceListEntryEntity entry;
    // An entry naming both is a service entry.
    entry.ref = e.service_id().empty() ? PriceItemRef::product(text(e.product_id()))
                                       : PriceItemRef::service(text(e.service_id()));
    // Both amounts are copied whatever the list's tax flag says; choosing between gross and net is
    // left to the reader of the entry.
    entry.unitPriceCents = e.unit_price_cents();
    entry.netPriceCents = e.net_price_cents();
    return entry;
  });
  return list;
}

// Unlike the editor's mapping, this one keeps the two ids apart and does not settle on one kind of
// item.
PriceListEntryDto priceListEntryDtoFromMessage(const pricelist::PriceListEntry& entry) {
  PriceListEntryDto dto;
  dto.productId = text(entry.product_id());
  dto.serviceId = text(entry.service_id());
  dto.unitPriceCents = entry.unit_price_cents();
  dto.netPriceCents = entry.net_price_cents();
  dto.active = entry.active();
  const QDateTime at = fromServerTime(text(entry.updated_at()));
  // A time that cannot be read leaves the field at its default instead of storing an invalid date.
  if (at.isValid()) dto.updatedAt = at;
  return dto;
}

pricelist::SetPriceListItemsRequest setItemsRequest(const QString& id, bool includeTax,
                                                    const QList<PriceItemRef>& removes,
                                                    const QList<std::pair<PriceItemRef, int64_t>>& prices) {
  pricelist::SetPriceListItemsRequest request;
  request.set_price_list_id(id.toStdString());
  // The amounts must already be in cents, since nothing is converted here: 199000 for a list with
  // tax goes out as a unit price of 199000, and for a net list as a net price of 199000.
  for (const auto& [ref, cents] : prices) {
    auto* upsert = request.add_upserts();
    fillTarget(upsert, ref);
    if (includeTax) {
      upsert->set_unit_price_cents(cents);
    } else {
      upsert->set_net_price_cents(cents);
    }
  }
  // Removes are added as given; an item that is also among the prices goes out in both, so the
  // caller must keep the two lists apart.
  for (const auto& ref : removes) fillTarget(request.add_removes(), ref);
  return request;
}

Future<QList<PriceListEntity>> PriceListGrpcDatasource::listPriceLists() {
  return mappedCall(clients_->make<PriceListServiceClient>().listPriceLists(pricelist::ListPriceListsRequest()), throwPriceListFailure,
                [](const pricelist::ListPriceListsResponse& answer) {
                  return mappedList<PriceListEntity>(answer.price_lists(), priceListFromMessage);
                }, backgroundPool());
}

Future<PriceListEntity> PriceListGrpcDatasource::getPriceList(const QString& id) {
  pricelist::GetPriceListRequest request;
  request.set_id(id.toStdString());
  // If the answer carries no list, protobuf hands back a default message, and the result is an
  // entity with an empty id and no entries rather than a failure.
  return mappedCall(clients_->make<PriceListServiceClient>().getPriceList(request), throwPriceListFailure,
                [](const pricelist::PriceListResponse& answer) { return priceListFromMessage(answer.price_list()); },
                backgroundPool());
}

// The request carries no id; the caller learns the new list's id from the entity returned.
Future<PriceListEntity> PriceListGrpcDatasource::createPriceList(const QString& name, bool includeTax,
                                                                  const QStringList& storeIds) {
  pricelist::CreatePriceListRequest request;
  request.set_name(name.toStdString());
  fillIds(request.mutable_store_ids(), storeIds);
  request.set_prices_include_tax(includeTax);
  return mappedCall(clients_->make<PriceListServiceClient>().createPriceList(request), throwPriceListFailure,
                [](const pricelist::PriceListResponse& answer) { return priceListFromMessage(answer.price_list()); },
                backgroundPool());
}

// The name, the tax flag and the stores are all filled in on each call, and nothing marks a value
// as unchanged, so a caller that edits one must also pass the current values of the others.
Future<PriceListEntity> PriceListGrpcDatasource::updatePriceList(const QString& id, const QString& name,
                                                                  bool includeTax, const QStringList& storeIds) {
  pricelist::UpdatePriceListRequest request;
  request.set_id(id.toStdString());
  request.set_name(name.toStdString());
  fillIds(request.mutable_store_ids(), storeIds);
  request.set_prices_include_tax(includeTax);
  return mappedCall(clients_->make<PriceListServiceClient>().updatePriceList(request), throwPriceListFailure,
                [](const pricelist::PriceListResponse& answer) { return priceListFromMessage(answer.price_list()); },
                backgroundPool());
}

Future<PriceListEntity> PriceListGrpcDatasource::setItems(const QString& id, bool includeTax,
                                                           const QList<PriceItemRef>& removes,
                                                           const QList<std::pair<PriceItemRef, int64_t>>& prices) {
  // The flag has to be that of the list being edited, because it alone decides whether the same
  // number is sent as a gross or a net price.
  return mappedCall(clients_->make<PriceListServiceClient>().setPriceListItems(setItemsRequest(id, includeTax, removes, prices)), throwPriceListFailure,
                [](const pricelist::PriceListResponse& answer) { return priceListFromMessage(answer.price_list()); },
                backgroundPool());
}

Future<void> PriceListGrpcDatasource::deletePriceList(const QString& id) {
  pricelist::DeletePriceListRequest request;
  request.set_id(id.toStdString());
  // The answer's content is ignored, so there is no mapping work to move to the pool; the future
  // only tells success or failure.
  return mappedCall(clients_->make<PriceListServiceClient>().deletePriceList(request), throwPriceListFailure,
                [](const pricelist::DeletePriceListResponse&) {});
}

Future<QList<ItemListPriceEntity>> PriceListGrpcDatasource::listItemPrices(const PriceItemRef& ref) {
  pricelist::ListItemPricesRequest request;
  fillTarget(&request, ref);
  return mappedCall(clients_->make<PriceListServiceClient>().listItemPrices(request), throwPriceListFailure,
                [](const pricelist::ListItemPricesResponse& answer) {
                  QList<ItemListPriceEntity> prices;
                  for (const auto& p : answer.prices()) {
                    // The record is filled by position, so this order must follow the order of its
                    // fields; swapping two texts would still compile.
                    prices.append(ItemListPriceEntity{text(p.price_list_id()), text(p.price_list_name()),
                                                      texts(p.store_ids()), p.unit_price_cents()});
                  }
                  return prices;
                }, backgroundPool());
}

Future<PriceListSyncResult> PriceListGrpcDatasource::getPriceListSync(const QString& deviceId,
                                                                       const QString& lastUpdatedAt) {
  pricelist::GetPriceListSyncRequest request;
  request.set_device_id(deviceId.toStdString());
  // The time is passed on as text exactly as given, without being parsed or checked here.
  request.set_last_updated_at(lastUpdatedAt.toStdString());
  return mappedCall(clients_->make<PriceListServiceClient>().getPriceListSync(request), throwPriceListFailure,
                [](const pricelist::GetPriceListSyncResponse& answer) {
                  PriceListSyncResult result;
                  result.priceListId = text(answer.price_list_id());
                  // Inactive entries are not filtered out; they arrive with their flag, and
                  // whoever applies the result has to look at it.
                  result.entries = mappedList<PriceListEntryDto>(answer.entries(), priceListEntryDtoFromMessage);
                  return result;
                }, backgroundPool());
}

}  // namespace morvia
