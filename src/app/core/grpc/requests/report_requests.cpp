/*
 * Builds the report queries, which share a store and a period and then add their own filters and a
 * limit of 50 rows. Only the sales list lets the caller choose a page.
 */
#include "core/grpc/requests/report_requests.h"

namespace morvia::requests {

namespace {

// A template because the generated request types share no base class that has these setters; it
// compiles for any type with all three.
template <class Request>
void fillReportPeriod(Request& r, const ReportPeriodArgs& a) {
  r.set_store_id(a.storeId.toStdString());
  r.set_from(a.from.toStdString());
  r.set_to(a.to.toStdString());
}

}  // namespace

report::ListSalesRequest listSales(const ListSalesArgs& args) {
  report::ListSalesRequest r;
  fillReportPeriod(r, args.period);
  r.set_search(args.search.toStdString());
  r.set_payment_method(args.paymentMethod.toStdString());
  r.set_only_discounted(args.onlyDiscounted);
  // Passed on as given: counted from 1, page 3 means sales 101 to 150 at this size.
  r.set_page(args.page);
  r.set_page_size(50);
  return r;
}

report::ListProductSalesRequest listProductSales(const ListProductSalesArgs& args) {
  report::ListProductSalesRequest r;
  fillReportPeriod(r, args.period);
  r.set_sort_by(args.sortBy.toStdString());
  r.set_limit(50);
  return r;
}

report::ListUnsoldProductsRequest listUnsoldProducts(const ReportPeriodArgs& args) {
  report::ListUnsoldProductsRequest r;
  fillReportPeriod(r, args);
  r.set_limit(50);
  return r;
}

report::ListCashSessionsRequest listCashSessions(const ReportPeriodArgs& args) {
  report::ListCashSessionsRequest r;
  fillReportPeriod(r, args);
  r.set_limit(50);
  r.set_offset(0);
  return r;
}

}  // namespace morvia::requests
