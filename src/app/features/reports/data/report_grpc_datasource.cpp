/*
 * Asks the server for the sales reports and turns the protobuf answers into the domain's plain
 * values. Each method builds its request, sends it through the report client and gives mappedCall
 * two functions: throwReportFailureFor for a failed call and a mapper for a good answer. The
 * mappers share the small helpers at the top, so texts, times and lists are read alike in all
 * reports. The list reports also pass the background pool, while the summary and the sale detail
 * leave that argument out.
 */
#include "features/reports/data/report_grpc_datasource.h"

#include "core/grpc/clients/report_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "core/grpc/requests/report_requests.h"
#include "core/session/api_clients.h"
#include "core/utils/server_time.h"
#include "core/utils/wire_text.h"
#include "features/reports/data/report_exception.h"
#include "platform/background_pool.h"

namespace morvia {

namespace {

// The single gate for strings kept from an answer, so a change in how wire text is read reaches
// all the reports at once.
QString text(const std::string& s) { return cappedFromWire(s); }

// A time the server must send; a text that does not parse fails the whole answer.
QDateTime requiredTime(const std::string& raw, const char* field) {
  const QDateTime t = fromServerTime(text(raw));
  // The message quotes at most the first 40 characters of the server's text, so a long value
  // cannot flood the screen. The field name goes into the separate detail text.
  if (!t.isValid())
    throw Failure(QStringLiteral("Fecha inválida en el reporte: %1").arg(text(raw).left(40)), 0,
                  QStringLiteral("unparsable %1").arg(QLatin1String(field)));
  return t;
}

std::optional<QDateTime> optionalTime(const std::string& raw, const char* field) {
  // Empty means that it has not happened, as with a product never sold or a session not yet
  // closed. Any other text must parse, or the answer fails as in requiredTime.
  if (raw.empty()) return std::nullopt;
  return requiredTime(raw, field);
}

// Carries the period's own range only; the comparison range is sent by getSummary alone.
requests::ReportPeriodArgs periodArgs(const SalesPeriod& period, const QString& storeId) {
  return {storeId, reportDateText(period.from), reportDateText(period.to)};
}

SalesKpis kpisFromProto(const report::SalesKpis& k) {
  // The braces fill SalesKpis by position, so this order must follow its field declarations. Two
  // swapped amounts could still compile and show the wrong figure.
  return {k.total_cents(), k.sale_count(), k.avg_ticket_cents(), k.units(), k.margin_cents(), k.margin_base_cents()};
}

// Shared by the summary's top products and the product sales report, so both read a product the
// same way.
TopProductEntity topProductFromProto(const report::TopProduct& p) {
  return {text(p.product_id()), text(p.name()), text(p.sku()), p.units(), p.total_cents(), p.margin_cents(),
          p.has_cost()};
}

template <class Repeated, class Map>
auto mapAll(const Repeated& items, Map map) {
  // The element type is whatever map returns for one item. The expression inside decltype is never
  // evaluated, so an empty list is not dereferenced here.
  return mappedList<decltype(map(*items.begin()))>(items, map);
}

}  // namespace

SalesSummaryEntity summaryFromProto(const report::SalesSummaryResponse& a) {
  SalesSummaryEntity s;
  s.current = kpisFromProto(a.current());
  s.previous = kpisFromProto(a.previous());
  s.granularity = text(a.granularity());
  // One mapper serves the current and the previous series, which keeps their points comparable.
  const auto point = [](const report::SeriesPoint& p) { return SeriesPointEntity{text(p.label()), p.total_cents()}; };
  s.series = mapAll(a.series(), point);
  s.previousSeries = mapAll(a.previous_series(), point);
  s.hours = mapAll(a.hours(), [](const report::HourBucket& h) { return HourBucketEntity{h.hour(), h.total_cents()}; });
  s.payments = mapAll(a.payments(), [](const report::PaymentBreakdown& p) {
    return PaymentBreakdownEntity{text(p.label()), p.amount_cents(), p.is_cash_equivalent()};
  });
  s.topProducts = mapAll(a.top_products(), &topProductFromProto);
  s.stores = mapAll(a.stores(), [](const report::StoreBreakdown& b) {
    return StoreBreakdownEntity{text(b.store_name()), b.total_cents(), b.sale_count(), b.previous_total_cents()};
  });
  for (const auto& alert : a.alerts()) {
    // A kind that salesAlertKindFrom does not know gives nullopt, so an alert added on the server
    // is left out and the rest of the summary still shows.
    if (const auto kind = salesAlertKindFrom(text(alert.kind())))
      s.alerts.append({*kind, alert.count(), alert.amount_cents()});
  }
  return s;
}

// Used for the rows of the sales list and for the head of a sale's detail, so a field added here
// reaches both.
SaleListItemEntity saleFromProto(const report::SaleListItem& i) {
  SaleListItemEntity s;
  s.id = text(i.id());
  // Unlike optionalTime, this makes no exception for an empty text: a sale without a readable time
  // is not shown with a blank one.
  s.soldAt = requiredTime(i.sold_at(), "soldAt");
  s.dteCode = i.dte_code();
  s.folio = i.folio();
  s.totalCents = i.total_cents();
  s.itemCount = i.item_count();
  s.discountCents = i.discount_cents();
  s.manualDiscountCents = i.manual_discount_cents();
  s.cashierName = text(i.cashier_name());
  s.storeName = text(i.store_name());
  s.siiStatus = text(i.sii_status());
  s.docStatus = text(i.doc_status());
  for (const auto& m : i.payment_methods()) s.paymentMethods.append(text(m));
  s.customerName = text(i.customer_name());
  s.customerRut = text(i.customer_rut());
  return s;
}

Future<SalesSummaryEntity> ReportGrpcDatasource::getSummary(const SalesPeriod& period, const QString& storeId) const {
  report::GetSalesSummaryRequest r;
  r.set_store_id(storeId.toStdString());
  r.set_from(reportDateText(period.from).toStdString());
  r.set_to(reportDateText(period.to).toStdString());
  // The summary sends two ranges, the chosen period and the one it is compared with.
  r.set_compare_from(reportDateText(period.compareFrom).toStdString());
  r.set_compare_to(reportDateText(period.compareTo).toStdString());
  return mappedCall(clients_->make<ReportServiceClient>().getSalesSummary(r), throwReportFailureFor, &summaryFromProto);
}

Future<SalesListPage> ReportGrpcDatasource::listSales(const SalesPeriod& period, const QString& storeId,
                                                       const SalesListQuery& q) const {
  const auto request =
      requests::listSales({periodArgs(period, storeId), q.search, q.paymentMethod, q.onlyDiscounted, q.page});
  return mappedCall(clients_->make<ReportServiceClient>().listSales(request), throwReportFailureFor, [](const report::ListSalesResponse& a) {
    auto sales = mapAll(a.sales(), &saleFromProto);
    // Taken before the return statement moves the list away, since the size of a moved-from list
    // cannot be relied on.
    const auto total = listedCount(a.total(), sales.size());
    return SalesListPage{std::move(sales), total, a.total_cents()};
  }, backgroundPool());
}

Future<SaleDetailEntity> ReportGrpcDatasource::getSaleDetail(const QString& id) const {
  report::GetSaleDetailRequest r;
  r.set_id(id.toStdString());
  return mappedCall(clients_->make<ReportServiceClient>().getSaleDetail(r), throwReportFailureFor, [](const report::SaleDetailResponse& a) {
    SaleDetailEntity d;
    // The head goes through saleFromProto, so an unreadable sale time fails the detail as well.
    d.summary = saleFromProto(a.summary());
    d.lines = mapAll(a.lines(), [](const report::SaleDetailLine& l) {
      // Filled by position, in the order of the entity's fields. Count and weight are both carried
      // over, and SaleDetailLineEntity::qtyLabel later shows the weight when it is above 0 and the
      // count otherwise.
      return SaleDetailLineEntity{text(l.name()),
                                  text(l.sku()),
                                  l.is_service(),
                                  l.quantity(),
                                  l.weight_qty(),
                                  text(l.weight_unit()),
                                  l.unit_price_cents(),
                                  text(l.manual_discount_reason()),
                                  l.line_total_cents(),
                                  l.gross_cents(),
                                  mapAll(l.discounts(), [](const report::SaleDetailDiscount& x) {
                                    return SaleDetailDiscountEntity{text(x.label()), x.amount_cents()};
                                  })};
    });
    d.payments = mapAll(a.payments(), [](const report::SaleDetailPayment& p) {
      return SaleDetailPaymentEntity{text(p.label()), p.amount_cents(), text(p.reference())};
    });
    d.netCents = a.net_cents();
    d.taxCents = a.tax_cents();
    d.exemptCents = a.exempt_cents();
    return d;
  });
}

Future<ProductSalesReport> ReportGrpcDatasource::listProductSales(const SalesPeriod& period, ProductSort sort,
                                                                   const QString& storeId) const {
  // Sorting is left to the server because the answer holds only the first products; reordering the
  // received rows here would not bring in those that rank higher under another sort.
  const auto request = requests::listProductSales({periodArgs(period, storeId), productSortName(sort)});
  return mappedCall(clients_->make<ReportServiceClient>().listProductSales(request), throwReportFailureFor,
                [](const report::ListProductSalesResponse& a) {
                  // The count helper gets the server's total and the number of rows received,
                  // which can differ because the list is cut.
                  return ProductSalesReport{a.period_total_cents(), mapAll(a.products(), &topProductFromProto),
                                            listedCount(a.total(), a.products_size()), a.without_cost()};
                }, backgroundPool());
}

Future<UnsoldProductsReport> ReportGrpcDatasource::listUnsoldProducts(const SalesPeriod& period,
                                                                       const QString& storeId) const {
  return mappedCall(clients_->make<ReportServiceClient>().listUnsoldProducts(
                    requests::listUnsoldProducts(periodArgs(period, storeId))), throwReportFailureFor,
                [](const report::ListUnsoldProductsResponse& a) {
                  return UnsoldProductsReport{mapAll(a.products(),
                                                     [](const report::UnsoldProduct& p) {
                                                       // A product without a last sale keeps an empty
                                                       // lastSoldAt, which UnsoldProductEntity::idleLabel
                                                       // turns into "nunca se ha vendido".
                                                       return UnsoldProductEntity{
                                                           text(p.product_id()), text(p.name()), p.stock(),
                                                           p.cost_cents(), optionalTime(p.last_sold_at(), "lastSoldAt"),
                                                           p.stock_value_cents()};
                                                     }),
                                              a.stock_value_cents(), listedCount(a.total(), a.products_size()),
                                              a.without_cost()};
                }, backgroundPool());
}

Future<CashSessionsReport> ReportGrpcDatasource::listCashSessions(const SalesPeriod& period,
                                                                   const QString& storeId) const {
  return mappedCall(
      clients_->make<ReportServiceClient>().listCashSessions(requests::listCashSessions(periodArgs(period, storeId))), throwReportFailureFor,
      [](const report::ListCashSessionsResponse& a) {
        CashSessionsReport r;
        r.sessions = mapAll(a.sessions(), [](const report::CashSessionItem& s) {
          CashSessionReportEntity e;
          e.storeName = text(s.store_name());
          e.deviceName = text(s.device_name());
          e.cashierName = text(s.cashier_name());
          e.closedByName = text(s.closed_by_name());
          e.openingCashCents = s.opening_cash_cents();
          e.expectedCashCents = s.expected_cash_cents();
          e.countedCashCents = s.counted_cash_cents();
          e.differenceCents = s.difference_cents();
          // Tells a drawer that was never counted from one that matched: both can have a
          // difference of 0, and CashSessionReportEntity::outcome checks this flag first.
          e.hasCount = s.has_count();
          // Only the exact word "open" marks an open session; any other status, an unknown one
          // included, reads as closed and is never stale.
          e.isOpen = s.status() == "open";
          e.openedAt = requiredTime(s.opened_at(), "openedAt");
          e.closedAt = optionalTime(s.closed_at(), "closedAt");
          e.saleCount = s.sale_count();
          e.salesTotalCents = s.sales_total_cents();
          e.closingNotes = text(s.closing_notes());
          return e;
        });
        // The totals come from the server because the sessions above are only the first ones, and
        // summing them would miss the rest. They are filled by position, with counts and amounts
        // mixed, so the order must follow the fields of the totals type.
        r.totals = {a.total(),       a.difference_total_cents(), a.counted_count(), a.short_count(),
                    a.short_total_cents(), a.over_count(),       a.over_total_cents(), a.open_count(),
                    a.uncounted_count()};
        return r;
      }, backgroundPool());
}

// The datasource holds the API clients through a shared_ptr, so they live at least as long as it
// does.
const Provider<ReportGrpcDatasource> reportGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<ReportGrpcDatasource>(scope.read(apiClientsProvider)); },
    "reportGrpcDatasourceProvider"};

}  // namespace morvia
