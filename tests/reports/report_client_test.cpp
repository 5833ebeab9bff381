// The report client against the loopback test server: the requests it fills, the
// answers it maps, and the report exception of each refusal.
#include "features/reports/data/report_exception.h"
#include "report_fixture.h"
#include "test_helpers.h"

namespace morvia::test {
namespace {

using ReportClientTest = ReportFixture;

// Three days, both ends included. The length matters because the comparison period is derived from
// it.
const SalesPeriod kPeriod = SalesPeriod::custom(QDate(2026, 6, 3), QDate(2026, 6, 5));

// Fills one answer with a few telling values per section, then checks the request sent and the
// entity mapped from it. Fields left unset keep their protobuf defaults and are not checked.
TEST_F(ReportClientTest, SummaryRequestAndMapping) {
  report::SalesSummaryResponse answer;
  // The total and the margin base are chosen together: 500 of 800 cents gives the 62.5 % coverage
  // expected below.
  answer.mutable_current()->set_total_cents(800);
  answer.mutable_current()->set_margin_base_cents(500);
  answer.mutable_current()->set_units(2.5);
  answer.mutable_previous()->set_sale_count(3);
  // Only the first and third kinds are known as written. The second differs in case and suffix, so
  // a loose match would let a third alert through.
  for (const char* kind : {"idle_stock", "LOW_STOCK_TOP", "missing_cost", "other"}) {
    auto* a = answer.add_alerts();
    a->set_kind(kind);
    a->set_count(2);
  }
  auto* hour = answer.add_hours();
  hour->set_hour(9);
  hour->set_total_cents(100);
  auto* pay = answer.add_payments();
  pay->set_label("Efectivo");
  pay->set_amount_cents(700);
  // The expected cash adds up from payments with this flag; as the only payment, its 700 cents are
  // the whole sum.
  pay->set_is_cash_equivalent(true);
  auto* store = answer.add_stores();
  store->set_store_name("Centro");
  store->set_previous_total_cents(400);
  auto* top = answer.add_top_products();
  top->set_product_id("p1");
  top->set_has_cost(true);
  answer.add_series()->set_label("lun");
  server.reply(kReportPath + "GetSalesSummary", answer);

  auto got = reports->getSummary(kPeriod, "");
  ASSERT_FALSE(failureOf(got));
  const auto request = server.callsTo(kReportPath + "GetSalesSummary").front().request<report::GetSalesSummaryRequest>();
  EXPECT_EQ(request.store_id(), "");
  EXPECT_EQ(request.from(), "2026-06-03");
  EXPECT_EQ(request.to(), "2026-06-05");
  // The comparison is the stretch of equal length just before the period: 3 to 5 June is three
  // days, so it runs from 31 May to 2 June, across the month's end.
  EXPECT_EQ(request.compare_from(), "2026-05-31");
  EXPECT_EQ(request.compare_to(), "2026-06-02");
  const SalesSummaryEntity s = got.result();
  EXPECT_DOUBLE_EQ(s.current.marginCoveragePct(), 62.5);
  EXPECT_DOUBLE_EQ(s.current.units, 2.5);
  EXPECT_EQ(s.previous.saleCount, 3);
  // The size is asserted before the elements are read, so a dropped alert ends the test instead of
  // indexing past the list.
  ASSERT_EQ(s.alerts.size(), 2);  // kinds match exactly, unknown ones drop out
  EXPECT_EQ(s.alerts[0].kind, SalesAlertKind::idleStock);
  EXPECT_EQ(s.alerts[1].kind, SalesAlertKind::missingCost);
  EXPECT_EQ(s.hours[0].label(), "09:00");
  EXPECT_EQ(s.cashExpectedCents(), 700);
  EXPECT_EQ(s.stores[0].storeName, "Centro");
  EXPECT_TRUE(s.topProducts[0].hasCost);
  EXPECT_EQ(s.series[0].label, "lun");
}

// Four list calls run against one server, each on its own method path, so the first recorded call
// of a path is the one made here. The sizes checked are not passed by the caller: the client adds
// them itself.
TEST_F(ReportClientTest, ListRequestsCarryTheirFixedSizes) {
  report::ListSalesResponse sales;
  *sales.add_sales() = saleItem("s1", "2026-06-04T14:05:00Z", 1500);
  sales.set_total(120);
  sales.set_total_cents(99000);
  server.reply(kReportPath + "ListSales", sales);
  server.reply(kReportPath + "ListProductSales", report::ListProductSalesResponse{});
  report::ListUnsoldProductsResponse unsold;
  // No last sale time is set, which must map to an absent date and not fail as a text that does
  // not parse.
  unsold.add_products()->set_product_id("u1");
  server.reply(kReportPath + "ListUnsoldProducts", unsold);
  report::ListCashSessionsResponse cash;
  auto* open = cash.add_sessions();
  open->set_status("OPEN");
  // Carries an offset while the second session ends in Z, so both ISO forms pass through the
  // parser. Neither session sets a closing time.
  open->set_opened_at("2026-06-04T09:00:00-04:00");
  auto* closed = cash.add_sessions();
  closed->set_status("open");
  closed->set_opened_at("2026-06-04T09:00:00Z");
  cash.set_short_count(2);
  cash.set_uncounted_count(1);
  server.reply(kReportPath + "ListCashSessions", cash);

  // The filter holds, in order, the search text, the payment method, the discounted-only flag and
  // the page.
  auto page = reports->listSales(kPeriod, "st1", {"15", "cash", true, 3});
  auto ranking = reports->listProductSales(kPeriod, ProductSort::margin, "st1");
  auto idle = reports->listUnsoldProducts(kPeriod, "st1");
  auto sessions = reports->listCashSessions(kPeriod, "st1");
  ASSERT_FALSE(failureOf(page));
  ASSERT_FALSE(failureOf(ranking));
  ASSERT_FALSE(failureOf(idle));
  ASSERT_FALSE(failureOf(sessions));

  const auto s = server.callsTo(kReportPath + "ListSales").front().request<report::ListSalesRequest>();
  EXPECT_EQ(s.page(), 3);
  EXPECT_EQ(s.page_size(), 50);
  EXPECT_EQ(s.search(), "15");
  EXPECT_EQ(s.payment_method(), "cash");
  EXPECT_TRUE(s.only_discounted());
  EXPECT_EQ(s.store_id(), "st1");
  const auto r = server.callsTo(kReportPath + "ListProductSales").front().request<report::ListProductSalesRequest>();
  EXPECT_EQ(r.sort_by(), "margin");
  EXPECT_EQ(r.limit(), 50);
  EXPECT_EQ(server.callsTo(kReportPath + "ListUnsoldProducts").front().request<report::ListUnsoldProductsRequest>().limit(),
            50);
  const auto c = server.callsTo(kReportPath + "ListCashSessions").front().request<report::ListCashSessionsRequest>();
  EXPECT_EQ(c.limit(), 50);
  EXPECT_EQ(c.offset(), 0);
  EXPECT_EQ(c.from(), "2026-06-03");

  EXPECT_EQ(page.result().total, 120);
  EXPECT_EQ(page.result().totalCents, 99000);
  // Compared in UTC, so the check holds whatever time zone the machine running the test is in.
  EXPECT_EQ(page.result().sales[0].soldAt.toUTC(), QDateTime(QDate(2026, 6, 4), QTime(14, 5), Qt::UTC));
  EXPECT_FALSE(idle.result().products[0].lastSoldAt);
  const auto& listed = sessions.result().sessions;
  EXPECT_FALSE(listed[0].isOpen);  // only "open" exactly
  EXPECT_TRUE(listed[1].isOpen);
  EXPECT_FALSE(listed[1].closedAt);
  EXPECT_EQ(sessions.result().totals.shortCount, 2);
  EXPECT_EQ(sessions.result().totals.uncountedCount, 1);
}

// Each refusal is checked on two levels: the text shown to the user and the kind of call failure
// kept beneath it, which callers can still tell apart when the text is generic.
TEST_F(ReportClientTest, RefusalsBecomeReportExceptions) {
  struct Case {
    grpc::StatusCode code;
    std::string serverMessage;
    QString expected;
    // A plain function pointer is enough because the lambdas below capture nothing.
    bool (*kind)(const Failure&);
  };
  // The timeout and the lost connection replace the server's "slow" and "down" with their own
  // words. A denied permission shows the server's message when there is one and the generic text
  // when it is empty, with the same kind in both.
  const Case cases[] = {
      {grpc::StatusCode::DEADLINE_EXCEEDED, "slow", "La consulta tardó demasiado. Intenta con un período más corto.",
       [](const Failure& f) { return f.callFailure() == CallFailure::Timeout; }},
      {grpc::StatusCode::NOT_FOUND, "", "La venta no existe.",
       [](const Failure& f) { return f.callFailure() == CallFailure::NotFound; }},
      {grpc::StatusCode::UNAVAILABLE, "down",
       "Sin conexión. Los reportes necesitan el servidor porque suman las ventas de todos los terminales.",
       [](const Failure& f) { return f.callFailure() == CallFailure::Unavailable; }},
      {grpc::StatusCode::PERMISSION_DENIED, "Sin permiso para reportes", "Sin permiso para reportes",
       [](const Failure& f) { return f.callFailure() == CallFailure::PermissionDenied; }},
      {grpc::StatusCode::PERMISSION_DENIED, "", "Error al cargar el reporte.",
       [](const Failure& f) { return f.callFailure() == CallFailure::PermissionDenied; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.toStdString());
    // Sets the next refusal on the same path, so each round of the loop sees its own status.
    server.fail(kReportPath + "GetSaleDetail", c.code, c.serverMessage);
    const auto failure = failureOf(reports->getSaleDetail("s1"));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), c.expected);
    EXPECT_TRUE(failure->is<ReportException>());
    EXPECT_TRUE(c.kind(*failure));
  }
  // A time the server sends that does not parse fails the call, but not as a refusal.
  report::ListSalesResponse broken;
  *broken.add_sales() = saleItem("s1", "ayer", 100);
  // The server answers normally here; the failure arises in the client while it maps "ayer" as a
  // time. That is why it must not be a ReportException, which stands for a refused call.
  server.reply(kReportPath + "ListSales", broken);
  const auto failure = failureOf(reports->listSales(kPeriod, "", {}));
  ASSERT_TRUE(failure);
  EXPECT_FALSE(failure->is<ReportException>());
}

// Follows one sale with a weighed line, a discount inside that line and a payment, to check that
// nested lists keep their place in the entity.
TEST_F(ReportClientTest, SaleDetailMapping) {
  report::SaleDetailResponse answer;
  *answer.mutable_summary() = saleItem("s1", "2026-06-04T14:05:00Z", 2000);
  auto* line = answer.add_lines();
  line->set_name("Queso");
  // A quarter of a kilo: the label below joins it with the unit and writes it with a decimal
  // comma, "0,25 kg".
  line->set_weight_qty(0.25);
  line->set_weight_unit("kg");
  auto* discount = line->add_discounts();
  discount->set_label("2x1");
  discount->set_amount_cents(300);
  auto* pay = answer.add_payments();
  pay->set_label("Tarjeta");
  pay->set_reference("1234");
  answer.set_exempt_cents(0);
  answer.set_tax_cents(319);
  server.reply(kReportPath + "GetSaleDetail", answer);
  auto got = reports->getSaleDetail("s1");
  ASSERT_FALSE(failureOf(got));
  EXPECT_EQ(server.callsTo(kReportPath + "GetSaleDetail").front().request<report::GetSaleDetailRequest>().id(), "s1");
  const SaleDetailEntity d = got.result();
  // The title is built from the summary that saleItem fills, not from anything set in this test;
  // changing that helper's document type or number changes this text.
  EXPECT_EQ(d.summary.documentTitle(), "Boleta N° 10");
  EXPECT_EQ(d.lines[0].qtyLabel(), "0,25 kg");
  EXPECT_EQ(d.lines[0].discounts[0].amountCents, 300);
  EXPECT_EQ(d.payments[0].reference, "1234");
  EXPECT_EQ(d.taxCents, 319);
}

}  // namespace
}  // namespace morvia::test
