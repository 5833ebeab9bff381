#pragma once
// Requests of the stock level and movement calls whose values are not simply the caller's.
#include "proto/stock.pb.h"

#include <QtCore/QString>

namespace morvia::requests {

struct ListStockArgs {
  QString storeId{};
  QString search{};
  QString stockFilter{};
};
// Always the first page of 50.
stock::ListStockRequest listStock(const ListStockArgs& args);

struct ListMovementsArgs {
  QString storeId{};
  QString productId{};
  int pageSize = 0;
  QString search{};
  QString movementType{};
  QString dateFrom{};
  QString dateTo{};
};
// Always the first page, of the caller's size.
stock::ListMovementsRequest listMovements(const ListMovementsArgs& args);

}  // namespace morvia::requests
