/*
 * Builds the queries for stock levels and for stock movements. Filters left unset go as empty
 * texts, and the date range is passed on as text without parsing, so its format is up to the
 * caller.
 */
#include "core/grpc/requests/stock_requests.h"

namespace morvia::requests {

stock::ListStockRequest listStock(const ListStockArgs& args) {
  stock::ListStockRequest r;
  r.set_store_id(args.storeId.toStdString());
  r.set_search(args.search.toStdString());
  r.set_page(1);
  r.set_page_size(50);
  r.set_stock_filter(args.stockFilter.toStdString());
  return r;
}

stock::ListMovementsRequest listMovements(const ListMovementsArgs& args) {
  stock::ListMovementsRequest r;
  r.set_store_id(args.storeId.toStdString());
  r.set_product_id(args.productId.toStdString());
  r.set_page(1);
  // Unlike in listStock, the size is the caller's; its default of 0 is sent as 0.
  r.set_page_size(args.pageSize);
  r.set_search(args.search.toStdString());
  r.set_movement_type(args.movementType.toStdString());
  r.set_date_from(args.dateFrom.toStdString());
  r.set_date_to(args.dateTo.toStdString());
  return r;
}

}  // namespace morvia::requests
