#pragma once
// Requests of the report calls whose values are not simply the caller's.
#include "proto/report.pb.h"

#include <QtCore/QString>

namespace morvia::requests {

// A store and a period, as the report screens send them.
struct ReportPeriodArgs {
  QString storeId{};
  QString from{};
  QString to{};
};

struct ListSalesArgs {
  ReportPeriodArgs period{};
  QString search{};
  QString paymentMethod{};
  bool onlyDiscounted = false;
  int page = 1;
};
// Pages of 50.
report::ListSalesRequest listSales(const ListSalesArgs& args);

struct ListProductSalesArgs {
  ReportPeriodArgs period{};
  QString sortBy{};
};
// The first 50 products.
report::ListProductSalesRequest listProductSales(const ListProductSalesArgs& args);
report::ListUnsoldProductsRequest listUnsoldProducts(const ReportPeriodArgs& args);
// The first 50 sessions, from the start.
report::ListCashSessionsRequest listCashSessions(const ReportPeriodArgs& args);

}  // namespace morvia::requests
