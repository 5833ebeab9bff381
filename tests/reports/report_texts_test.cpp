// The figures and texts the report screens derive from the server's values.
#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "features/reports/domain/report_texts.h"
#include "features/reports/presentation/providers/sales_list_notifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvia::test {
namespace {

// A change is measured against the second argument: (150000 − 120000) / 120000 is +25 %, and
// (150000 − 200000) / 200000 is −25 %. The arrow carries the sign, so the number is printed
// without one.
TEST(ReportFiguresTest, ChangesAndBadges) {
  EXPECT_EQ(deltaBadgeText(deltaPct(150000, 120000)), "▲ 25%");
  EXPECT_EQ(deltaBadgeText(deltaPct(150000, 200000)), "▼ 25%");
  // A previous value of zero gives no percentage to divide by, and the badge says so in words.
  EXPECT_EQ(deltaBadgeText(deltaPct(5, 0)), "sin base");
  // Halves round away from zero, so 12.5 becomes 13.
  EXPECT_EQ(deltaBadgeText(12.5), "▲ 13%");
  // The arrow follows the value before rounding: −0.4 prints as 0 but still points down, while an
  // exact zero points up.
  EXPECT_EQ(deltaBadgeText(-0.4), "▼ 0%");
  EXPECT_EQ(deltaBadgeText(0.0), "▲ 0%");
  // Units compare at hundredths: 1.004 and 1.0 are both 100.
  EXPECT_EQ(deltaBadgeText(unitsDeltaPct(1.004, 1.0)), "▲ 0%");
  EXPECT_EQ(dashboardUnitsText(12.0), "12");
  EXPECT_EQ(dashboardUnitsText(12.5), "12,5");
  EXPECT_EQ(headlineCaption({}, "ayer"), "sin ventas en ayer");
  SalesKpis before;
  before.totalCents = 12000000;
  EXPECT_EQ(headlineCaption(before, "ayer"), "vs. ayer · " + formatCLP(12000000));
}

// Coverage is marginBaseCents over totalCents: 500 of 800 is 62.5 %. It is 0 when there is no
// total, and a base above the total (900 of 800) is capped at 100.
TEST(ReportFiguresTest, MarginCoverageAndCaption) {
  SalesKpis k;
  EXPECT_EQ(k.marginCoveragePct(), 0);
  k.totalCents = 800;
  k.marginBaseCents = 500;
  EXPECT_DOUBLE_EQ(k.marginCoveragePct(), 62.5);
  k.marginBaseCents = 900;
  EXPECT_DOUBLE_EQ(k.marginCoveragePct(), 100);

  k.totalCents = 10000;
  k.marginBaseCents = 8000;
  k.marginCents = 2480;  // 31 % of the base
  // The rate is 2480 / 8000 = 31 %, taken over the margin base and not over the total of 10000;
  // the coverage is 8000 / 10000 = 80 %. The flag only chooses between the long and the short
  // ending.
  EXPECT_EQ(marginCaption(k, true), "31% sobre lo vendido · medido sobre el 80% de la venta");
  EXPECT_EQ(marginCaption(k, false), "31% sobre lo vendido · medido sobre el 80%");
  k.marginBaseCents = 9950;  // 99.5 % covered: the rate alone
  EXPECT_EQ(marginCaption(k, true).endsWith("sobre lo vendido"), true);

  SalesKpis previous;
  previous.marginBaseCents = 100;
  // A previous margin of zero gives no change even though its base is 100.
  EXPECT_FALSE(marginDelta(k, previous));  // no previous margin: "sin base"
  previous.marginCents = 1240;
  // The margin amounts are compared, not the rates: (2480 − 1240) / 1240 is 100 %, whatever the
  // two bases are.
  EXPECT_DOUBLE_EQ(*marginDelta(k, previous), 100);
}

// On a tie the earlier hour is the peak: 14 and 15 both hold 30, and index 1 wins. Its share is 30
// of the 75 sold in all, 40 %.
TEST(ReportFiguresTest, HoursPaymentsAndCurve) {
  const QList<HourBucketEntity> hours{{9, 10}, {14, 30}, {15, 30}, {16, 5}};
  EXPECT_EQ(peakHourIndex(hours), 1);
  EXPECT_EQ(peakHourCaption(hours), "Tu hora punta es 14:00 · 40% de la venta");
  const QList<HourBucketEntity> idle{{9, 0}, {10, 0}};
  // With nothing sold the index is still 0, so an index alone doesn't prove that there is a peak;
  // the empty caption does.
  EXPECT_EQ(peakHourIndex(idle), 0);
  EXPECT_EQ(peakHourCaption(idle), "");
  EXPECT_EQ((HourBucketEntity{9, 0}.label()), "09:00");

  const QList<PaymentBreakdownEntity> payments{{"Efectivo", 9990000, true}, {"Vale", 10000, true}};
  const QList<PaymentBreakdownEntity> unpaid{{"a", 0, false}, {"b", 0, false}};
  // Weights are parts per thousand and finer than the text: 9990000 of 10000000 is 99.9 %, weight
  // 999 but "100%", and the remaining 0.1 % has weight 1 but reads "0%".
  EXPECT_EQ(paymentSegmentWeights(payments), (QList<int>{999, 1}));
  EXPECT_EQ(paymentShareText(9990000, 10000000), "100%");
  EXPECT_EQ(paymentShareText(10000, 10000000), "0%");
  // With no money at all each method gets the same weight, and the share is a dash instead of a
  // division by zero.
  EXPECT_EQ(paymentSegmentWeights(unpaid), (QList<int>{1, 1}));
  EXPECT_EQ(paymentShareText(0, 0), "—");
  SalesSummaryEntity summary;
  summary.payments = {{"Efectivo", 5000, true}, {"Tarjeta", 3000, false}, {"Vale", 2000, true}};
  // The flag decides what counts as cash, not the name: 5000 + 2000, without the card's 3000.
  EXPECT_EQ(summary.cashExpectedCents(), 7000);

  // The pairs sit on both sides of each limit: up to 12 points each one is labelled, up to 24
  // every second, up to 45 every fourth, and beyond that every seventh.
  const std::pair<int, int> strides[] = {{12, 1}, {13, 2}, {24, 2}, {25, 4}, {40, 4}, {45, 4}, {46, 7}, {90, 7}};
  for (const auto& [count, stride] : strides) EXPECT_EQ(seriesLabelStride(count), stride) << count;

  EXPECT_FALSE(StoreBreakdownEntity({"A", 1000, 1, 0}).deltaPctValue());
  EXPECT_DOUBLE_EQ(*StoreBreakdownEntity({"A", 1000, 1, 800}).deltaPctValue(), 25);
  // Without a total there is no share to state, so the text is empty.
  EXPECT_EQ(storeShareText(2500, 10000), "25% del total");
  EXPECT_EQ(storeShareText(2500, 0), "");
}

TEST(ReportFiguresTest, HostileServerNumbersNeitherWrapNorShowGarbage) {
  constexpr int64_t max = std::numeric_limits<int64_t>::max();
  constexpr int64_t min = std::numeric_limits<int64_t>::min();
  // Sums saturate instead of wrapping to a negative total.
  const QList<PaymentBreakdownEntity> huge{{"Efectivo", max, true}, {"Vale", max, true}, {"Tarjeta", 1, false}};
  SalesSummaryEntity summary;
  summary.payments = huge;
  // Two maximum amounts can't be added in 64 bits, so the sum stops at the maximum.
  EXPECT_EQ(summary.cashExpectedCents(), max);
  const QList<int> weights = paymentSegmentWeights(huge);
  ASSERT_EQ(weights.size(), 3);
  // The same overflow threatens the sum behind the weights. Each one must still fit 1 to 1000,
  // even the payment of a single cent.
  for (int w : weights) EXPECT_TRUE(w >= 1 && w <= 1000) << w;
  // Hours outside the day are never shown as "2147483647:00" nor chosen as the peak.
  EXPECT_EQ((HourBucketEntity{2147483647, 10}.label()), "—");
  EXPECT_EQ((HourBucketEntity{-1, 10}.label()), "—");
  // The impossible hour can't be the peak, but its amount stays in the total, which is why the 30
  // sold at 14:00 rounds to 0 %.
  EXPECT_EQ(peakHourCaption({{2147483647, max}, {14, 30}}), "Tu hora punta es 14:00 · 0% de la venta");
  // Units that are not a number a shop can sell show a dash, not "−9223372036854775808".
  for (double units : {1e300, -1e300, std::numeric_limits<double>::infinity(), std::nan("")}) {
    EXPECT_EQ(dashboardUnitsText(units), "—") << units;
    EXPECT_EQ(soldUnitsText(units, true), "—") << units;
    EXPECT_FALSE(unitsDeltaPct(units, 10).has_value()) << units;
  }
  // Only exactly one unit takes the singular, and thousands are separated by a dot.
  EXPECT_EQ(soldUnitsText(12, true), "12 vendidas");
  EXPECT_EQ(soldUnitsText(1, true), "1 vendida");
  EXPECT_EQ(soldUnitsText(12000, true), "12.000 vendidas");
  // A store above the period's total, or below nothing, is an error of the data.
  EXPECT_EQ(storeShareText(max, 1), "no cuadra con el total");
  EXPECT_EQ(storeShareText(100000, 10000), "no cuadra con el total");
  EXPECT_EQ(storeShareText(-1, 10000), "no cuadra con el total");
  // The limit is inclusive: a store may hold the whole total.
  EXPECT_EQ(storeShareText(10000, 10000), "100% del total");
  // Converting NaN to an integer is undefined in C++, so it has to be caught before the cast.
  EXPECT_EQ(roundAway(std::nan("")), 0);
  // The difference between the smallest and the largest value doesn't fit in 64 bits; a wrapped
  // result could turn this fall into a rise.
  EXPECT_TRUE(StoreBreakdownEntity({"A", min, 1, max}).deltaPctValue().value() < 0);
  SaleDetailLineEntity line;
  line.weightQty = 1e300;
  line.weightUnit = "kg";
  // The dash replaces the whole label, so no "kg" is left behind it.
  EXPECT_EQ(line.qtyLabel(), "—");
}

TEST(ReportFiguresTest, AlertCopy) {
  struct Case {
    SalesAlertEntity alert;
    QString title, subtitle, route;
    bool critical;
  };
  // Each alert holds its kind, a count and an amount in cents. The count picks singular or plural,
  // verb included; for idle stock an amount of zero picks the general sentence, and 500000 the one
  // that names the money.
  const Case cases[] = {
      {{SalesAlertKind::lowStockTop, 1, 0}, "1 de tus más vendidos está bajo el stock mínimo",
       "Es la plata que estás por dejar de ganar esta semana.", "/catalog/stock", true},
      {{SalesAlertKind::idleStock, 3, 0}, "3 productos con stock no se vendieron en el período",
       "Capital detenido que no rota.", "/catalog/stock", false},
      {{SalesAlertKind::idleStock, 1, 500000}, "1 producto con stock no se vendió en el período",
       formatCLP(500000) + " detenidos en la repisa.", "/catalog/stock", false},
      {{SalesAlertKind::soldBelowCost, 2, 10000}, "2 productos se vendieron bajo su costo",
       "Perdiste " + formatCLP(10000) + " en esas líneas.", "/catalog", true},
      {{SalesAlertKind::missingCost, 4, 0}, "4 productos vendidos no tienen costo declarado",
       "Sin costo no se puede calcular el margen.", "/catalog", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const AlertCopy copy = alertCopy(c.alert);
    EXPECT_EQ(copy.title, c.title);
    EXPECT_EQ(copy.subtitle, c.subtitle);
    EXPECT_EQ(copy.route, c.route);
    EXPECT_EQ(copy.critical, c.critical);
  }
}

TEST(ReportFiguresTest, RankingAndIdleTexts) {
  EXPECT_EQ(soldUnitsText(2.5), "2,5 vendidas");
  EXPECT_EQ(soldUnitsText(3.0), "3 vendidas");
  // A zero total gives no value. Otherwise the share has one decimal and no percent sign: 1234 of
  // 10000 is 12.34, shown as "12,3".
  EXPECT_FALSE(rankShareText(100, 0));
  EXPECT_EQ(*rankShareText(1234, 10000), "12,3");
  // A loss is put in words with the amount unsigned. In the next case the last field is false, and
  // that outweighs the margin of 50 already filled in.
  EXPECT_EQ(marginText({"p", "n", "", 1, 100, -50, true}), "pierde " + formatCLP(50));
  EXPECT_EQ(marginText({"p", "n", "", 1, 100, 50, false}), "sin costo");

  const QDateTime now(QDate(2026, 11, 13), QTime(12, 0));
  const auto idle = [&](std::optional<QDateTime> last) {
    UnsoldProductEntity p;
    p.lastSoldAt = last;
    return p.idleLabel(now);
  };
  EXPECT_EQ(idle(std::nullopt), "nunca se ha vendido");
  // Whole spans of 24 hours are counted, not dates: 23 hours before noon is 13:00 on the previous
  // day and still reads as today.
  EXPECT_EQ(idle(now.addSecs(-23 * 3600)), "se vendió hoy");
  EXPECT_EQ(idle(now.addDays(-1)), "hace 1 día");
  // Days are counted up to 59; at 60 the text changes to months, 60 days being 2.
  EXPECT_EQ(idle(now.addDays(-59)), "hace 59 días");
  EXPECT_EQ(idle(now.addDays(-60)), "hace 2 meses");
}

TEST(ReportFiguresTest, CashSessionsStaleOutcomeAndSigns) {
  const QDateTime now(QDate(2026, 11, 13), QTime(12, 0));
  CashSessionReportEntity open;
  open.isOpen = true;
  open.openedAt = now.addSecs(-(23 * 3600 + 59 * 60));
  // One minute short of 24 hours is not stale; exactly 24 hours is.
  EXPECT_FALSE(open.isStale(now));
  open.openedAt = now.addSecs(-24 * 3600);
  EXPECT_TRUE(open.isStale(now));
  CashSessionReportEntity closed = open;
  closed.isOpen = false;
  EXPECT_FALSE(closed.isStale(now));
  // Without a count the outcome is sinConteo, so a zero difference can't pass for a balanced till.
  // Once counted, the sign of the difference decides.
  EXPECT_EQ(closed.outcome(), CashDifference::sinConteo);
  closed.hasCount = true;
  EXPECT_EQ(closed.outcome(), CashDifference::cuadrada);
  closed.differenceCents = -100;
  EXPECT_EQ(closed.outcome(), CashDifference::faltante);
  closed.differenceCents = 100;
  EXPECT_EQ(closed.outcome(), CashDifference::sobrante);
  EXPECT_EQ(signedCLP(0), formatCLP(0));
  // The minus is the typographic U+2212, not the ASCII hyphen, so comparing with "-" would fail;
  // zero takes no sign.
  EXPECT_EQ(signedCLP(-150000), QString::fromUtf8("\u2212") + formatCLP(150000));
  EXPECT_EQ(signedCLP(150000), "+" + formatCLP(150000));
}

TEST(ReportFiguresTest, SaleTexts) {
  SaleListItemEntity boleta;
  boleta.dteCode = 39;
  EXPECT_EQ(boleta.documentTitle(), "Boleta");  // no folio yet
  boleta.folio = 1523;
  EXPECT_EQ(boleta.documentTitle(), "Boleta N° 1523");
  boleta.dteCode = 0;
  // Code 0 outweighs the folio, which is still 1523 here.
  EXPECT_EQ(boleta.documentTitle(), "Sin documento");
  boleta.customerName = "Ana Pérez";
  EXPECT_EQ(boleta.customerLine(), "Ana Pérez") << "no separator left hanging without a RUT";
  boleta.customerRut = "12.345.678-5";
  EXPECT_EQ(boleta.customerLine(), "Ana Pérez  ·  12.345.678-5");

  const auto qty = [](double weight, QString unit, int count) {
    SaleDetailLineEntity l;
    l.weightQty = weight;
    l.weightUnit = unit;
    l.quantity = count;
    return l.qtyLabel();
  };
  // A weight shows at most three decimals without trailing zeros: 1.0004 becomes "1". An empty
  // unit leaves no space behind, and a weight of zero falls back to the count, without the unit.
  EXPECT_EQ(qty(0.25, "kg", 0), "0,25 kg");
  EXPECT_EQ(qty(2.0, "kg", 0), "2 kg");
  EXPECT_EQ(qty(1.0004, "kg", 0), "1 kg");
  EXPECT_EQ(qty(0.125, "", 0), "0,125");
  EXPECT_EQ(qty(0, "kg", 3), "3");
}

TEST(ReportFiguresTest, SalesRowsGroupByLocalDay) {
  const auto sale = [](const char* id, QDate day, int64_t total) {
    SaleListItemEntity s;
    s.id = id;
    s.soldAt = QDateTime(day, QTime(10, 0));
    s.totalCents = total;
    return s;
  };
  const QDate d1(2026, 11, 13), d2(2026, 11, 12);
  EXPECT_TRUE(buildSalesRows(false, {}).isEmpty());
  // One day: no headers.
  const auto single = buildSalesRows(false, {sale("a", d1, 100), sale("b", d1, 200)});
  ASSERT_EQ(single.size(), 2);
  EXPECT_EQ(single[0].kind, SalesRow::Kind::sale);

  // Sale "c" comes after "b" but joins "a" under the first day, whose header counts 2 sales and
  // 100 + 300 = 400. The six rows are header, a, c, header, b and the row for more, which the true
  // argument adds.
  const auto rows = buildSalesRows(true, {sale("a", d1, 100), sale("b", d2, 200), sale("c", d1, 300)});
  ASSERT_EQ(rows.size(), 6);
  EXPECT_EQ(rows[0].kind, SalesRow::Kind::day);
  EXPECT_EQ(rows[0].date, d1);
  EXPECT_EQ(rows[0].count, 2);
  EXPECT_EQ(rows[0].amountCents, 400);
  EXPECT_EQ(rows[1].sale.id, "a");
  EXPECT_EQ(rows[2].sale.id, "c");
  EXPECT_EQ(rows[3].date, d2);
  EXPECT_FALSE(rows[3].amountCents);  // the day may go on in the next page
  EXPECT_EQ(rows[5].kind, SalesRow::Kind::more);
  // With no further page the last day is complete, so its header at index 2 does carry a total.
  EXPECT_EQ(buildSalesRows(false, {sale("a", d1, 100), sale("b", d2, 200)})[2].amountCents, 200);
}

}  // namespace
}  // namespace morvia::test
