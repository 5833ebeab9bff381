/*
 * Turns stock operations into gRPC calls and their answers into the app's entities. Each method
 * fills a request and passes it through mappedCall, with throwStockFailure for a failed call and a
 * converter for the answer. The converters build on one another, so a location is read the same
 * way alone or inside a stock count. Amounts that must fit the wire's 32 bits are checked before a
 * request is built, and the longer lists are converted on a background pool.
 */
#include "features/stock/data/stock_grpc_datasource.h"

#include "core/grpc/clients/stock_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "core/session/api_clients.h"
#include "core/utils/server_time.h"
#include "core/utils/wire_text.h"
#include "features/stock/domain/stock_exception.h"

namespace morvia {

namespace {

// Both directions use UTF-8, the encoding protobuf requires for string fields. A null QString and
// an empty one both go out as an empty string, so the server cannot tell them apart.
QString fromWire(const std::string& s) { return QString::fromStdString(s); }
std::string toWire(const QString& s) { return s.toStdString(); }
// What is only shown (names, labels, notes) is capped on arrival; ids and codes, which
// go back to the server, stay whole.
QString shownFromWire(const std::string& s) { return cappedFromWire(s); }
QString noteFromWire(const std::string& s) { return cappedFromWire(s, kServerNoteLimit); }

// A row that comes without its time shows none, never this terminal's "now".
QDateTime serverTimeOf(const std::string& s) { return fromServerTime(fromWire(s)); }

// A list answer is mapped on a pool thread: the server may send far more items than a
// page shows, and mapping 100,000 of them holds the thread that runs it for a tenth of a
// second.
QThreadPool* listMapping() { return backgroundPool(); }

template <class Out, class Repeated, class Map>
QList<Out> listOf(const Repeated& items, Map map) {
  // Out has to be named by the caller, since it cannot be deduced from the arguments. The map may
  // be a lambda or one of the message converters below.
  return mappedList<Out>(items, map);
}

// A quantity that does not fit the wire's 32 bits is refused, never wrapped.
template <class T>
std::optional<QFuture<T>> refusedQuantity(int64_t quantity) {
  // No value means the caller may go on and cast. Without this check a quantity of 3,000,000,000
  // would become -1,294,967,296 when narrowed to int32_t.
  if (fitsStockWire(quantity)) return std::nullopt;
  // The refusal is an already finished future, so the caller meets it in the same place as a
  // failure from the server, though nothing was sent. T is the result type of the calling method.
  return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(StockException(QStringLiteral("Cantidad inválida"))));
}

// These adapters take the entity's message out of the response around it. Protobuf reads an absent
// sub-message as its default instance, so such an answer gives an entity with empty texts and
// zeros, not a null access.
StockItemEntity itemOf(const stock::StockItemResponse& answer) { return stockItemFromMessage(answer.item()); }
StockCountEntity countOf(const stock::StockCountResponse& answer) { return stockCountFromMessage(answer.count()); }
LocationEntity locationOf(const stock::LocationResponse& answer) { return locationFromMessage(answer.location()); }
// Shared by the listing and the reordering of locations, which answer with the same message.
QList<LocationEntity> locationsOf(const stock::ListLocationsResponse& answer) {
  return listOf<LocationEntity>(answer.locations(), locationFromMessage);
}

}  // namespace

StockItemEntity stockItemFromMessage(const stock::StockItem& item) {
  StockItemEntity e;
  e.id = fromWire(item.id());
  e.storeId = fromWire(item.store_id());
  e.storeName = shownFromWire(item.store_name());
  e.productId = fromWire(item.product_id());
  e.productName = shownFromWire(item.product_name());
  e.productSku = shownFromWire(item.product_sku());
  e.stock = item.stock();
  e.lowStockThreshold = item.low_stock_threshold();
  // The stock per location is identified by the location's code, with no location id in the
  // message. transferLocationStock names its two locations by code as well.
  e.locationStocks = listOf<LocationStockEntity>(item.location_stocks(), [](const stock::LocationStock& l) {
    return LocationStockEntity{fromWire(l.location_code()), shownFromWire(l.location_name()), l.stock()};
  });
  return e;
}

// The direction and the stock before and after are copied as the server sent them. Nothing here
// works out one from the others or applies a sign to the quantity.
StockMovementEntity stockMovementFromMessage(const stock::StockMovement& m) {
  StockMovementEntity e;
  e.id = fromWire(m.id());
  e.storeId = fromWire(m.store_id());
  e.storeName = shownFromWire(m.store_name());
  e.productId = fromWire(m.product_id());
  e.productName = shownFromWire(m.product_name());
  e.productSku = shownFromWire(m.product_sku());
  e.typeCode = fromWire(m.type_code());
  e.typeLabel = shownFromWire(m.type_label());
  e.direction = m.direction();
  e.quantity = m.quantity();
  e.stockBefore = m.stock_before();
  e.stockAfter = m.stock_after();
  // Notes are capped at kServerNoteLimit instead of the default limit used for names and labels.
  e.notes = noteFromWire(m.notes());
  e.createdAt = serverTimeOf(m.created_at());
  return e;
}

LocationEntity locationFromMessage(const stock::Location& l) {
  // The values are matched to LocationEntity's members by position. Several neighbours are texts,
  // so a change in the order of those members would still compile and put, say, a name where the
  // code belongs.
  return LocationEntity{fromWire(l.id()),   fromWire(l.store_id()), shownFromWire(l.store_name()), shownFromWire(l.name()),
                        fromWire(l.code()), fromWire(l.type()),     l.active(),           l.sort_order()};
}

// Gives the head of a count: its state, its people, its locations and the server's number of
// lines. The lines themselves are not in it and come from listStockCountLines.
StockCountEntity stockCountFromMessage(const stock::StockCount& c) {
  StockCountEntity e;
  e.id = fromWire(c.id());
  e.storeId = fromWire(c.store_id());
  e.storeName = shownFromWire(c.store_name());
  e.notes = noteFromWire(c.notes());
  e.lineCount = c.line_count();
  e.status = stockCountStatusFromText(fromWire(c.status()));
  e.scopeAllLocations = c.scope_all_locations();
  e.createdByName = shownFromWire(c.created_by_name());
  e.createdAt = serverTimeOf(c.created_at());
  e.appliedByName = shownFromWire(c.applied_by_name());
  const QDateTime applied = fromServerTime(fromWire(c.applied_at()));
  // A count without a readable application time leaves appliedAt as the entity starts out, so an
  // invalid date is never stored as if the count had been applied.
  if (applied.isValid()) e.appliedAt = applied;
  e.locations = listOf<LocationEntity>(c.locations(), locationFromMessage);
  e.productCount = c.product_count();
  return e;
}

// A line carries both the id and the code of its location. saveStockCountLine takes the id, so the
// code is not a substitute for it there.
StockCountLineEntity stockCountLineFromMessage(const stock::StockCountLine& l) {
  StockCountLineEntity e;
  e.id = fromWire(l.id());
  e.productId = fromWire(l.product_id());
  e.productName = shownFromWire(l.product_name());
  e.productSku = shownFromWire(l.product_sku());
  e.locationId = fromWire(l.location_id());
  e.locationName = shownFromWire(l.location_name());
  e.locationCode = fromWire(l.location_code());
  e.countedByName = shownFromWire(l.counted_by_name());
  e.countedQty = l.counted_qty();
  e.countedAt = serverTimeOf(l.counted_at());
  return e;
}

// Asks for the first page of 50 rows only. With 320 matches the request still covers 50, and the
// others are reached by narrowing the store, the search or the filter.
Future<StockItemListing> StockGrpcDatasource::listStock(const QString& storeId, const QString& search,
                                                         const QString& stockFilter) {
  stock::ListStockRequest request;
  request.set_store_id(toWire(storeId));
  request.set_search(toWire(search));
  request.set_page(1);
  request.set_page_size(50);
  request.set_stock_filter(toWire(stockFilter));
  // The converter captures nothing, so it can run on the pool thread without touching this object
  // or the method's arguments, which may be gone by then. Keep it so when adding to it.
  return mappedCall(clients_->make<StockServiceClient>().listStock(request), throwStockFailure, [](const stock::ListStockResponse& answer) {
    return StockItemListing{listOf<StockItemEntity>(answer.items(), stockItemFromMessage),
                            listedCount(answer.total(), answer.items_size())};
  }, listMapping());
}

// The totals and the figures for each location are separate fields of the answer and are copied as
// sent. No total is summed from the locations here, so the two need not be assumed to agree.
Future<StockStatsEntity> StockGrpcDatasource::getStockStats(const QString& storeId) {
  stock::GetStockStatsRequest request;
  request.set_store_id(toWire(storeId));
  return mappedCall(clients_->make<StockServiceClient>().getStockStats(request), throwStockFailure, [](const stock::StockStatsResponse& a) {
    StockStatsEntity stats;
    stats.inStock = a.in_stock();
    stats.lowStock = a.low_stock();
    stats.outOfStock = a.out_of_stock();
    stats.locations = listOf<LocationStatsEntity>(a.locations(), [](const stock::LocationStats& l) {
      return LocationStatsEntity{fromWire(l.location_code()), shownFromWire(l.location_name()), l.product_count(), l.total_stock()};
    });
    stats.total = a.total();
    stats.totalUnits = a.total_units();
    stats.inStockUnits = a.in_stock_units();
    stats.lowStockUnits = a.low_stock_units();
    return stats;
  });
}

// Finds the stock item by product and store for a caller that does not have its id. The id of the
// returned item is the one that transferLocationStock and updateThreshold take.
Future<StockItemEntity> StockGrpcDatasource::getStockByProduct(const QString& productId, const QString& storeId) {
  stock::GetStockByProductRequest request;
  request.set_store_id(toWire(storeId));
  request.set_product_id(toWire(productId));
  return mappedCall(clients_->make<StockServiceClient>().getStockByProduct(request), throwStockFailure, itemOf);
}

Future<StockItemEntity> StockGrpcDatasource::transferLocationStock(const QString& stockId, const QString& fromLocationCode,
                                                                    const QString& toLocationCode, int64_t quantity) {
  // The check comes before the request, so the cast to int32_t further down cannot lose digits.
  if (auto refused = refusedQuantity<StockItemEntity>(quantity)) return *refused;
  stock::TransferLocationStockRequest request;
  request.set_stock_id(toWire(stockId));
  request.set_from_location_code(toWire(fromLocationCode));
  request.set_to_location_code(toWire(toLocationCode));
  request.set_quantity(static_cast<int32_t>(quantity));
  // The answer is the whole stock item, so a caller can replace its copy instead of adjusting the
  // two locations itself.
  return mappedCall(clients_->make<StockServiceClient>().transferLocationStock(request), throwStockFailure, itemOf);
}

Future<StockItemEntity> StockGrpcDatasource::updateThreshold(const QString& stockId, int64_t lowStockThreshold) {
  // A threshold passes the same check as a quantity, so one that is too large fails with the same
  // "Cantidad inválida".
  if (auto refused = refusedQuantity<StockItemEntity>(lowStockThreshold)) return *refused;
  stock::UpdateThresholdRequest request;
  request.set_id(toWire(stockId));
  request.set_low_stock_threshold(static_cast<int32_t>(lowStockThreshold));
  return mappedCall(clients_->make<StockServiceClient>().updateThreshold(request), throwStockFailure, itemOf);
}

// Here the page size comes from the query, while the page is still the first. The date limits are
// texts sent as given: they are neither parsed nor put in order here.
Future<StockMovementListing> StockGrpcDatasource::listMovements(const MovementQuery& q) {
  stock::ListMovementsRequest request;
  request.set_store_id(toWire(q.storeId));
  request.set_product_id(toWire(q.productId));
  request.set_page(1);
  request.set_page_size(q.pageSize);
  request.set_search(toWire(q.search));
  request.set_movement_type(toWire(q.movementType));
  request.set_date_from(toWire(q.dateFrom));
  request.set_date_to(toWire(q.dateTo));
  return mappedCall(clients_->make<StockServiceClient>().listMovements(request), throwStockFailure, [](const stock::ListMovementsResponse& a) {
    return StockMovementListing{listOf<StockMovementEntity>(a.movements(), stockMovementFromMessage),
                                listedCount(a.total(), a.movements_size())};
  }, listMapping());
}

// The request has no fields, so the types are not asked for by store.
Future<QList<MovementTypeEntity>> StockGrpcDatasource::listMovementTypes() {
  return mappedCall(clients_->make<StockServiceClient>().listMovementTypes(stock::ListMovementTypesRequest()), throwStockFailure,
                [](const stock::ListMovementTypesResponse& a) {
                  return listOf<MovementTypeEntity>(a.types(), [](const stock::MovementType& t) {
                    // Matched to the entity's members by position, so the order here must follow
                    // their declaration.
                    return MovementTypeEntity{fromWire(t.code()), shownFromWire(t.label()), t.direction(), t.requires_ref()};
                  });
                });
}

Future<StockMovementEntity> StockGrpcDatasource::createAdjustment(const AdjustmentRequest& adjustment) {
  // A refused quantity ends the call before anything is sent, so no movement is recorded for it.
  if (auto refused = refusedQuantity<StockMovementEntity>(adjustment.quantity)) return *refused;
  stock::CreateAdjustmentRequest request;
  request.set_store_id(toWire(adjustment.storeId));
  request.set_product_id(toWire(adjustment.productId));
  // The request has no field for the direction: the movement type is all that goes with the
  // quantity to say what kind of change it is.
  request.set_movement_type(toWire(adjustment.movementType));
  request.set_quantity(static_cast<int32_t>(adjustment.quantity));
  request.set_notes(toWire(adjustment.notes));
  // An adjustment names its location by id, unlike a transfer, which uses codes.
  request.set_location_id(toWire(adjustment.locationId));
  // The answer is the movement, with the stock before and after, and not the stock item. A caller
  // that shows stock by location has to ask for the item again.
  return mappedCall(clients_->make<StockServiceClient>().createAdjustment(request), throwStockFailure,
                [](const stock::CreateAdjustmentResponse& a) { return stockMovementFromMessage(a.movement()); });
}

// With includeInactive false the server is asked to leave out inactive locations. The flag active
// on each entity tells them apart when both kinds are asked for.
Future<QList<LocationEntity>> StockGrpcDatasource::listLocations(const QString& storeId, bool includeInactive) {
  stock::ListLocationsRequest request;
  request.set_store_id(toWire(storeId));
  request.set_include_inactive(includeInactive);
  return mappedCall(clients_->make<StockServiceClient>().listLocations(request), throwStockFailure, locationsOf,
                    listMapping());
}

Future<LocationEntity> StockGrpcDatasource::createLocation(const QString& storeId, const LocationFields& fields) {
  // The sort order shares the quantity check because it is also sent as 32 bits. One out of range
  // fails with the quantity's message.
  if (auto refused = refusedQuantity<LocationEntity>(fields.sortOrder)) return *refused;
  stock::CreateLocationRequest request;
  request.set_store_id(toWire(storeId));
  request.set_name(toWire(fields.name));
  request.set_code(toWire(fields.code));
  request.set_type(toWire(fields.type));
  request.set_sort_order(static_cast<int32_t>(fields.sortOrder));
  return mappedCall(clients_->make<StockServiceClient>().createLocation(request), throwStockFailure, locationOf);
}

// Sends every field and not only the changed ones, so the caller must fill in the current values
// of the others: an empty name goes out as an empty name. The store is not sent, and unlike in
// createLocation the active flag is.
Future<LocationEntity> StockGrpcDatasource::updateLocation(const QString& id, const LocationFields& fields, bool active) {
  if (auto refused = refusedQuantity<LocationEntity>(fields.sortOrder)) return *refused;
  stock::UpdateLocationRequest request;
  request.set_id(toWire(id));
  request.set_name(toWire(fields.name));
  request.set_code(toWire(fields.code));
  request.set_type(toWire(fields.type));
  request.set_sort_order(static_cast<int32_t>(fields.sortOrder));
  request.set_active(active);
  return mappedCall(clients_->make<StockServiceClient>().updateLocation(request), throwStockFailure, locationOf);
}

Future<QList<LocationEntity>> StockGrpcDatasource::reorderLocations(const QString& storeId,
                                                                     const QStringList& locationIds) {
  stock::ReorderLocationsRequest request;
  request.set_store_id(toWire(storeId));
  // A repeated field keeps the order in which ids are added, and that order is the whole content
  // of the request: c, a, b is sent as c, a, b. No sort numbers go with it.
  for (const auto& id : locationIds) request.add_location_ids(toWire(id));
  return mappedCall(clients_->make<StockServiceClient>().reorderLocations(request), throwStockFailure, locationsOf);
}

// Like listStock, it asks for the first 50 only, and the answer carries a count made from the
// server's total and the number of rows received.
Future<StockCountListing> StockGrpcDatasource::listStockCounts(const QString& storeId, const QString& status) {
  stock::ListStockCountsRequest request;
  request.set_store_id(toWire(storeId));
  request.set_status(toWire(status));
  request.set_page(1);
  request.set_page_size(50);
  return mappedCall(clients_->make<StockServiceClient>().listStockCounts(request), throwStockFailure, [](const stock::ListStockCountsResponse& a) {
    return StockCountListing{listOf<StockCountEntity>(a.counts(), stockCountFromMessage),
                             listedCount(a.total(), a.counts_size())};
  }, listMapping());
}

Future<StockCountEntity> StockGrpcDatasource::getStockCount(const QString& id) {
  stock::GetStockCountRequest request;
  request.set_id(toWire(id));
  return mappedCall(clients_->make<StockServiceClient>().getStockCount(request), throwStockFailure, countOf);
}

// The new count is answered with its id, which the line, review, apply and cancel calls need. With
// an empty locationIds no location is sent, and the scope is then to be read from
// scopeAllLocations in the answer.
Future<StockCountEntity> StockGrpcDatasource::createStockCount(const QString& storeId, const QStringList& locationIds,
                                                                const QString& notes) {
  stock::CreateStockCountRequest request;
  request.set_store_id(toWire(storeId));
  for (const auto& id : locationIds) request.add_location_ids(toWire(id));
  request.set_notes(toWire(notes));
  return mappedCall(clients_->make<StockServiceClient>().createStockCount(request), throwStockFailure, countOf);
}

// The request has no page or size, so the number of lines is up to the server. That is why they
// are converted on the pool.
Future<QList<StockCountLineEntity>> StockGrpcDatasource::listStockCountLines(const QString& countId) {
  stock::ListStockCountLinesRequest request;
  request.set_count_id(toWire(countId));
  return mappedCall(clients_->make<StockServiceClient>().listStockCountLines(request), throwStockFailure,
                [](const stock::ListStockCountLinesResponse& a) {
                  return listOf<StockCountLineEntity>(a.lines(), stockCountLineFromMessage);
                }, listMapping());
}

// The line is named by count, product and location, since a caller saving a first quantity has no
// line id yet. The returned line holds the id that deleteStockCountLine needs.
Future<StockCountLineEntity> StockGrpcDatasource::saveStockCountLine(const QString& countId, const QString& productId,
                                                                      const QString& locationId, int64_t countedQty) {
  if (auto refused = refusedQuantity<StockCountLineEntity>(countedQty)) return *refused;
  stock::SaveStockCountLineRequest request;
  request.set_count_id(toWire(countId));
  request.set_product_id(toWire(productId));
  request.set_location_id(toWire(locationId));
  request.set_counted_qty(static_cast<int32_t>(countedQty));
  return mappedCall(clients_->make<StockServiceClient>().saveStockCountLine(request), throwStockFailure,
                [](const stock::StockCountLineResponse& a) { return stockCountLineFromMessage(a.line()); });
}

Future<void> StockGrpcDatasource::deleteStockCountLine(const QString& countId, const QString& lineId) {
  stock::DeleteStockCountLineRequest request;
  request.set_count_id(toWire(countId));
  request.set_line_id(toWire(lineId));
  return mappedCall(clients_->make<StockServiceClient>().deleteStockCountLine(request), throwStockFailure,
                [](const stock::DeleteStockCountLineResponse&) {});
}

// Answers with the count as the server holds it after the call, so its new status is taken from
// there and not set by the caller.
Future<StockCountEntity> StockGrpcDatasource::cancelStockCount(const QString& id) {
  stock::CancelStockCountRequest request;
  request.set_id(toWire(id));
  return mappedCall(clients_->make<StockServiceClient>().cancelStockCount(request), throwStockFailure, countOf);
}

// Gathers what is needed to judge a count before applying it: the count's head, the products whose
// quantities were compared, and those left uncounted. The differences and their values come from
// the server and are not recalculated here. Money is in whole cents.
Future<StockCountReviewEntity> StockGrpcDatasource::getStockCountReview(const QString& countId) {
  stock::GetStockCountReviewRequest request;
  request.set_count_id(toWire(countId));
  return mappedCall(clients_->make<StockServiceClient>().getStockCountReview(request), throwStockFailure, [](const stock::StockCountReviewResponse& a) {
    StockCountReviewEntity review;
    review.count = stockCountFromMessage(a.count());
    review.variances = listOf<StockCountVarianceEntity>(a.variances(), [](const stock::StockCountVariance& v) {
      StockCountVarianceEntity e;
      e.productId = fromWire(v.product_id());
      e.productName = fromWire(v.product_name());
      e.productSku = fromWire(v.product_sku());
      e.costCents = v.cost_cents();
      e.countedQty = v.counted_qty();
      e.systemQty = v.system_qty();
      e.diffQty = v.diff_qty();
      // An unset number reads as 0 in protobuf, so costCents alone does not show whether a cost is
      // known. Read it together with this flag.
      e.hasCost = v.has_cost();
      e.diffValueCents = v.diff_value_cents();
      e.locations = listOf<StockCountVarianceLocationEntity>(v.locations(), [](const stock::StockCountVarianceLocation& l) {
        return StockCountVarianceLocationEntity{fromWire(l.location_code()), shownFromWire(l.location_name()), l.counted_qty(),
                                                l.system_qty(), l.diff_qty()};
      });
      return e;
    });
    // Uncounted products have a system quantity but no counted one, so they are kept in a list of
    // their own and not shown as counted at zero.
    review.uncounted = listOf<UncountedProductEntity>(a.uncounted(), [](const stock::UncountedProduct& u) {
      return UncountedProductEntity{fromWire(u.product_id()), fromWire(u.product_name()), fromWire(u.product_sku()), u.system_qty()};
    });
    review.diffValueCents = a.diff_value_cents();
    review.withoutCost = a.without_cost();
    return review;
  });
}

// Sends only the count's id: the quantities applied are those the server already holds from
// saveStockCountLine, so a line must be saved before this call to be included.
Future<StockCountEntity> StockGrpcDatasource::applyStockCount(const QString& countId) {
  stock::ApplyStockCountRequest request;
  request.set_count_id(toWire(countId));
  return mappedCall(clients_->make<StockServiceClient>().applyStockCount(request), throwStockFailure, countOf);
}

}  // namespace morvia
