/*
 * Builds the request that lists a store's stock counts and the one that creates a count over
 * chosen locations.
 */
#include "core/grpc/requests/stock_count_requests.h"

namespace morvia::requests {

stock::ListStockCountsRequest listStockCounts(const ListStockCountsArgs& args) {
  stock::ListStockCountsRequest r;
  r.set_store_id(args.storeId.toStdString());
  r.set_status(args.status.toStdString());
  r.set_page(1);
  r.set_page_size(50);
  return r;
}

stock::CreateStockCountRequest createStockCount(const CreateStockCountArgs& args) {
  stock::CreateStockCountRequest r;
  r.set_store_id(args.storeId.toStdString());
  // Ids are appended as given: duplicates stay, and an empty list sends no location at all.
  for (const QString& id : args.locationIds) r.add_location_ids(id.toStdString());
  r.set_notes(args.notes.toStdString());
  return r;
}

}  // namespace morvia::requests
