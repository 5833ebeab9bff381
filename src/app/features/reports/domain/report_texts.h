#pragma once
// The percentages, peaks, shares and texts that the report screens derive from the
// server's figures. Every division checks its divisor first; whole numbers round half
// away from zero.
#include "features/reports/domain/report_entities.h"

#include <QtCore/QString>

#include <optional>

namespace morvia {

// (now − before) / before × 100; none when before is not above 0.
std::optional<double> deltaPct(double now, double before);
// The change of units, compared at hundredths.
std::optional<double> unitsDeltaPct(double now, double before);
// "▲ 13%", "▼ 0%" or "sin base".
QString deltaBadgeText(std::optional<double> delta);
int roundAway(double value);

// The caption under the period total: "vs. ayer · $120.000" or "sin ventas en ayer".
QString headlineCaption(const SalesKpis& previous, const QString& compareLabel);
// The margin change, when both periods have a margin base and a margin.
std::optional<double> marginDelta(const SalesKpis& current, const SalesKpis& previous);
// round(margin / base × 100); none without a base.
std::optional<int> marginRatePct(const SalesKpis& k);
// "31% sobre lo vendido · medido sobre el 80% de la venta" (wide) or
// "31% sobre lo vendido · medido sobre el 80%" (narrow); the coverage only below 99.5 %.
QString marginCaption(const SalesKpis& k, bool wide);
// 12 reads "12", 12.5 reads "12.5".
QString dashboardUnitsText(double units);

// The first bucket with the greatest total; -1 without buckets.
int peakHourIndex(const QList<HourBucketEntity>& hours);
// "Tu hora punta es 14:00 · 40% de la venta"; empty when nothing sold.
QString peakHourCaption(const QList<HourBucketEntity>& hours);

// The weight of each payment segment, 1..1000 (1 each when nothing was paid).
QList<int> paymentSegmentWeights(const QList<PaymentBreakdownEntity>& payments);
// "64%" or "—" when nothing was paid.
QString paymentShareText(int64_t amountCents, int64_t sumCents);

// Every k-th point of the curve gets its label.
int seriesLabelStride(int pointCount);

struct AlertCopy {
  QString title;
  QString subtitle;
  QString route;
  bool critical = false;
};
AlertCopy alertCopy(const SalesAlertEntity& alert);

// "40% del total"; empty when the period total is below 1; "no cuadra con el total" when
// the store's figure is below 0 or above the period's.
QString storeShareText(int64_t storeCents, int64_t periodCents);

// Ranking texts: "2,5 vendidas", "12,3" (share, no sign), "margen $1.000" / "pierde $500" / "sin costo".
QString soldUnitsText(double units, bool withSuffix = true);
std::optional<QString> rankShareText(int64_t totalCents, int64_t periodTotalCents);
QString marginText(const TopProductEntity& p);

// "+$1.000", "−$1.000" (U+2212) or "$0".
QString signedCLP(int64_t cents);

}  // namespace morvia
