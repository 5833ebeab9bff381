/*
 * Turns the server's sales figures into the percentages, captions and badges of the report
 * screens. Every function is pure: it reads its arguments and keeps nothing, so calls may come in
 * any order. Ratios are computed in double; most then pass through roundAway, which holds them to
 * the int range before they become text. A figure that cannot be derived, for lack of a base,
 * becomes an empty optional, a dash or a wording of its own, not a zero or a division by zero.
 */
#include "features/reports/domain/report_texts.h"
#include "core/utils/number_text.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace morvia {

// The negated test also turns away a NaN base, which "before <= 0" would let through. 120 against
// 80 gives 50; 60 against 80 gives -25.
std::optional<double> deltaPct(double now, double before) {
  if (!(before > 0)) return std::nullopt;
  return (now - before) / before * 100.0;
}

// Rounding both sides to hundredths removes binary noise: 0.1 + 0.2 against 0.3 compares 30 with
// 30 and gives 0. A previous quantity under 0.005 becomes 0 and so has no change. The check must
// come first, as llround has no defined result for NaN or values beyond its range.
std::optional<double> unitsDeltaPct(double now, double before) {
  if (!isShowableQuantity(now) || !isShowableQuantity(before)) return std::nullopt;
  return deltaPct(static_cast<double>(std::llround(now * 100)), static_cast<double>(std::llround(before * 100)));
}

// 2.5 gives 3 and -2.5 gives -3. NaN leaves first because clamp would hand it on to lround, whose
// result is then unspecified.
int roundAway(double value) {
  // Ratios of server amounts can be anything: held to the int range before rounding.
  if (std::isnan(value)) return 0;
  constexpr double lo = std::numeric_limits<int>::min();
  constexpr double hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(std::clamp(value, lo, hi)));
}

// The arrow follows the unrounded change and the number its magnitude, so -0.4 reads "▼ 0%" and
// exactly 0 reads "▲ 0%".
QString deltaBadgeText(std::optional<double> delta) {
  if (!delta) return QStringLiteral("sin base");
  return (*delta >= 0 ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + QString::number(roundAway(std::abs(*delta))) +
         QLatin1Char('%');
}

QString headlineCaption(const SalesKpis& previous, const QString& compareLabel) {
  if (previous.totalCents < 1) return QStringLiteral("sin ventas en ") + compareLabel;
  return QStringLiteral("vs. ") + compareLabel + QStringLiteral(" · ") + formatCLP(previous.totalCents);
}

// Only the previous period is tested: a loss or a zero there gives no usable divisor. The current
// margin may be negative: from 1000 down to -500 gives -150.
std::optional<double> marginDelta(const SalesKpis& c, const SalesKpis& p) {
  if (p.marginBaseCents < 1 || p.marginCents < 1) return std::nullopt;
  return deltaPct(static_cast<double>(c.marginCents), static_cast<double>(p.marginCents));
}

std::optional<int> marginRatePct(const SalesKpis& k) {
  if (k.marginBaseCents <= 0) return std::nullopt;
  return roundAway(static_cast<double>(k.marginCents) / static_cast<double>(k.marginBaseCents) * 100.0);
}

// Without a base the rate reads 0%. The limit of 99.5 is where roundAway starts to give 100, so
// the caption never says it was measured over 100% of the sales.
QString marginCaption(const SalesKpis& k, bool wide) {
  QString text = QString::number(marginRatePct(k).value_or(0)) + QStringLiteral("% sobre lo vendido");
  const double coverage = k.marginCoveragePct();
  if (coverage < 99.5) {
    text += QStringLiteral(" · medido sobre el ") + QString::number(roundAway(coverage)) + QLatin1Char('%');
    if (wide) text += QStringLiteral(" de la venta");
  }
  return text;
}

// Whole quantities go through countNumber; others get one decimal and a comma, without thousands
// grouping: 1234.5 reads "1234,5". The check stands before the cast to qint64, which is undefined
// for values that do not fit.
QString dashboardUnitsText(double units) {
  if (!isShowableQuantity(units)) return QStringLiteral("—");
  if (units == std::floor(units)) return countNumber(static_cast<qint64>(units));
  return QString::number(units, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Returns a position in the list, not an hour. The strict comparison keeps the earliest bucket on
// a tie, and buckets with an hour outside 0..23 cannot win.
int peakHourIndex(const QList<HourBucketEntity>& hours) {
  int peak = -1;
  for (int i = 0; i < hours.size(); ++i)
    if (hours[i].isDayHour() && (peak < 0 || hours[i].totalCents > hours[peak].totalCents)) peak = i;
  return peak;
}

// The share is taken over all buckets, also those peakHourIndex skips for their hour. 40000 of
// 100000 reads 40%. Both tests are needed: a positive sum may come entirely from skipped buckets.
QString peakHourCaption(const QList<HourBucketEntity>& hours) {
  int64_t sum = 0;
  for (const auto& h : hours) sum = saturatingAdd(sum, h.totalCents);
  const int peak = peakHourIndex(hours);
  if (sum < 1 || peak < 0) return {};
  return QStringLiteral("Tu hora punta es ") + hours[peak].label() + QStringLiteral(" · ") +
         QString::number(roundAway(static_cast<double>(hours[peak].totalCents) / static_cast<double>(sum) * 100.0)) +
         QStringLiteral("% de la venta");
}

// 2500 of 10000 weighs 250. An amount of 1 in 10000 rounds to 0 and is raised to 1, so no segment
// gets a zero weight; negative amounts end there too. Because of that floor the weights need not
// add up to 1000.
QList<int> paymentSegmentWeights(const QList<PaymentBreakdownEntity>& payments) {
  int64_t sum = 0;
  for (const auto& p : payments) sum = saturatingAdd(sum, p.amountCents);
  QList<int> weights;
  // The share in double precision: amount x 1000 may not fit 64 bits.
  for (const auto& p : payments)
    weights.append(sum <= 0 ? 1
                            : static_cast<int>(std::clamp(
                                  std::round(static_cast<double>(p.amountCents) / static_cast<double>(sum) * 1000.0),
                                  1.0, 1000.0)));
  return weights;
}

QString paymentShareText(int64_t amountCents, int64_t sumCents) {
  if (sumCents <= 0) return QStringLiteral("—");
  return QString::number(roundAway(static_cast<double>(amountCents) / static_cast<double>(sumCents) * 100.0)) +
         QLatin1Char('%');
}

// Up to 45 points the steps leave at most 12 labels: 24 points at every 2nd give 12, 45 at every
// 4th give 12 counting the first.
int seriesLabelStride(int n) {
  if (n <= 12) return 1;
  if (n <= 24) return 2;
  if (n <= 45) return 4;
  return 7;
}

// The singular is a whole sentence of its own because verb and noun change with it. An amount
// below 1 switches to a subtitle without money, except for lowStockTop, which does not use the
// amount.
AlertCopy alertCopy(const SalesAlertEntity& a) {
  const int n = a.count;
  const QString count = countNumber(n);
  const bool none = a.amountCents < 1;
  const QString amount = formatCLP(a.amountCents);
  switch (a.kind) {
    case SalesAlertKind::lowStockTop:
      return {n == 1 ? QStringLiteral("1 de tus más vendidos está bajo el stock mínimo")
                     : count + QStringLiteral(" de tus más vendidos están bajo el stock mínimo"),
              QStringLiteral("Es la plata que estás por dejar de ganar esta semana."), QStringLiteral("/catalog/stock"),
              true};
    case SalesAlertKind::idleStock:
      return {n == 1 ? QStringLiteral("1 producto con stock no se vendió en el período")
                     : count + QStringLiteral(" productos con stock no se vendieron en el período"),
              none ? QStringLiteral("Capital detenido que no rota.") : amount + QStringLiteral(" detenidos en la repisa."),
              QStringLiteral("/catalog/stock"), false};
    case SalesAlertKind::soldBelowCost:
      return {n == 1 ? QStringLiteral("1 producto se vendió bajo su costo")
                     : count + QStringLiteral(" productos se vendieron bajo su costo"),
              none ? QStringLiteral("Revisa el precio de venta o el costo declarado.")
                   : QStringLiteral("Perdiste ") + amount + QStringLiteral(" en esas líneas."),
              QStringLiteral("/catalog"), true};
    case SalesAlertKind::missingCost:
      return {n == 1 ? QStringLiteral("1 producto vendido no tiene costo declarado")
                     : count + QStringLiteral(" productos vendidos no tienen costo declarado"),
              none ? QStringLiteral("Sin costo no se puede calcular el margen.")
                   : QStringLiteral("No se puede saber cuánto dejaron ") + amount + QStringLiteral(" de venta."),
              QStringLiteral("/catalog"), false};
  }
  // Reached only by a value outside the enum; the copy then has empty texts and no route.
  return {};
}

QString storeShareText(int64_t storeCents, int64_t periodCents) {
  if (periodCents < 1) return {};
  // A store cannot sell more than the whole period nor less than nothing: such figures
  // are an error of the server's data, said as such, never a share of 1000 %.
  if (storeCents < 0 || storeCents > periodCents) return QStringLiteral("no cuadra con el total");
  return QString::number(roundAway(static_cast<double>(storeCents) / static_cast<double>(periodCents) * 100.0)) +
         QStringLiteral("% del total");
}

// Only exactly 1 takes the singular: 0.5 reads "0,5 vendidas".
QString soldUnitsText(double units, bool withSuffix) {
  if (!isShowableQuantity(units)) return QStringLiteral("—");
  QString text = units == std::floor(units) ? formatThousands(static_cast<qint64>(units))
                                            : QString::number(units, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
  if (!withSuffix) return text;
  return text + (units == 1 ? QStringLiteral(" vendida") : QStringLiteral(" vendidas"));
}

// 1234 of 10000 gives "12,3". The share is not limited to 0..100, so a negative total shows as a
// negative share.
std::optional<QString> rankShareText(int64_t totalCents, int64_t periodTotalCents) {
  if (periodTotalCents <= 0) return std::nullopt;
  return QString::number(static_cast<double>(totalCents) / static_cast<double>(periodTotalCents) * 100.0, 'f', 1)
      .replace(QLatin1Char('.'), QLatin1Char(','));
}

// hasCost is asked first because a product without a cost may carry a margin of 0, which would
// read as a real margin. A loss is told by the word, so the amount is shown without a sign.
QString marginText(const TopProductEntity& p) {
  if (!p.hasCost) return QStringLiteral("sin costo");
  if (p.marginCents < 0) return QStringLiteral("pierde ") + formatCLP(-p.marginCents);
  return QStringLiteral("margen ") + formatCLP(p.marginCents);
}

// formatCLP gets the magnitude, so that the sign stands before the currency symbol; zero carries
// none.
QString signedCLP(int64_t cents) {
  if (cents == 0) return formatCLP(0);
  return (cents > 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) + formatCLP(cents < 0 ? -cents : cents);
}

}  // namespace morvia
