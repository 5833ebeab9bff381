#pragma once
// Requests of the stock count calls whose values are not simply the caller's.
#include "proto/stock.pb.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia::requests {

struct ListStockCountsArgs {
  QString storeId{};
  QString status{};  // empty for every count, "open" for the one in progress
};
// Always the first page of 50: the counts page never pages, and a page size asked
// for elsewhere is not honoured.
stock::ListStockCountsRequest listStockCounts(const ListStockCountsArgs& args);

struct CreateStockCountArgs {
  QString storeId{};
  QStringList locationIds{};  // appended in this order
  QString notes{};
};
stock::CreateStockCountRequest createStockCount(const CreateStockCountArgs& args);

}  // namespace morvia::requests
