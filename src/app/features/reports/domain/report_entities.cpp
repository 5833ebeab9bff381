/*
 * Derives the figures and labels of the report screens from the plain values of a report. Nothing
 * here reads the clock: methods that depend on the present take it as an argument. Server numbers
 * are checked before they are divided, added or shown, and salesAlertKindFrom and productSortName
 * translate between enums and the server's words.
 */
#include "features/reports/domain/report_entities.h"

#include "core/utils/wire_text.h"
#include "core/utils/number_text.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace morvia {

double SalesKpis::marginCoveragePct() const {
  if (totalCents < 1) return 0;
  // A base of 8000 cents in a total of 10000 gives 80. The clamp holds inconsistent amounts in
  // range: 12000 of 10000 gives 100, and a negative base gives 0.
  return std::clamp(static_cast<double>(marginBaseCents) / static_cast<double>(totalCents) * 100.0, 0.0, 100.0);
}

QString HourBucketEntity::label() const {
  // The server's number is shown only when it is an hour of the day.
  if (!isDayHour()) return QStringLiteral("—");
  // Pads to two digits, so hour 9 gives "09:00".
  return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

std::optional<double> StoreBreakdownEntity::deltaPctValue() const {
  // Growth from zero has no percentage, and a negative base would flip the sign. With 12000 before
  // and 15000 now the result is 25.
  if (previousTotalCents <= 0) return std::nullopt;
  // In double precision: the difference of two server amounts may not fit 64 bits.
  return (static_cast<double>(totalCents) - static_cast<double>(previousTotalCents)) /
         static_cast<double>(previousTotalCents) * 100.0;
}

std::optional<SalesAlertKind> salesAlertKindFrom(const QString& wire) {
  if (wire == QLatin1String("low_stock_top")) return SalesAlertKind::lowStockTop;
  if (wire == QLatin1String("idle_stock")) return SalesAlertKind::idleStock;
  if (wire == QLatin1String("sold_below_cost")) return SalesAlertKind::soldBelowCost;
  if (wire == QLatin1String("missing_cost")) return SalesAlertKind::missingCost;
  return std::nullopt;
}

int64_t SalesSummaryEntity::cashExpectedCents() const {
  int64_t sum = 0;
  // The sum stops at the 64-bit limit, since overflow of a signed integer is undefined behaviour.
  for (const auto& p : payments)
    if (p.isCashEquivalent) sum = saturatingAdd(sum, p.amountCents);
  return sum;
}

QString SaleListItemEntity::docLabel() const {
  switch (dteCode) {
    case 33: return QStringLiteral("Factura");
    case 34: return QStringLiteral("Factura exenta");
    case 39: return QStringLiteral("Boleta");
    case 41: return QStringLiteral("Boleta exenta");
    case 61: return QStringLiteral("Nota de crédito");
    default: return QStringLiteral("Sin documento");
  }
}

QString SaleListItemEntity::documentTitle() const {
  // Code 39 with folio 120 gives "Boleta N° 120"; with folio 0 the label stands alone.
  if (dteCode >= 1 && folio >= 1) return docLabel() + QStringLiteral(" N° ") + QString::number(folio);
  return docLabel();
}

QString SaleListItemEntity::customerLine() const {
  return joinPresent({customerName, customerRut}, QStringLiteral("  ·  "));
}

QString SaleListItemEntity::timeLabel() const { return soldAt.toString(QStringLiteral("HH:mm")); }

QString SaleDetailLineEntity::qtyLabel() const {
  if (weightQty > 0) {
    // A weight that cannot be shown gives a dash and does not fall back to the count.
    if (!isShowableQuantity(weightQty)) return QStringLiteral("—");
    const QString qty = decimalCommaText(weightQty);
    return weightUnit.isEmpty() ? qty : qty + QLatin1Char(' ') + weightUnit;
  }
  return QString::number(quantity);
}

std::optional<qint64> UnsoldProductEntity::daysSinceLastSale(const QDateTime& now) const {
  if (!lastSoldAt) return std::nullopt;
  // Counts full spans of 24 hours and drops the rest, so 47 hours give 1.
  return lastSoldAt->msecsTo(now) / (24LL * 3600 * 1000);
}

QString UnsoldProductEntity::idleLabel(const QDateTime& now) const {
  const auto days = daysSinceLastSale(now);
  if (!days) return QStringLiteral("nunca se ha vendido");
  if (*days < 1) return QStringLiteral("se vendió hoy");
  if (*days == 1) return QStringLiteral("hace 1 día");
  if (*days < 60) return QStringLiteral("hace %1 días").arg(*days);
  // A month is taken as 30 days, rounded down: 60 to 89 days give 2. Starting at 60 means the
  // plural always fits.
  return QStringLiteral("hace %1 meses").arg(*days / 30);
}

bool CashSessionReportEntity::isStale(const QDateTime& now) const {
  if (!isOpen) return false;
  // Hours are cut to whole ones, so 23 h 59 min is not yet stale and 24 h is.
  return openedAt.msecsTo(now) / (3600LL * 1000) >= 24;
}

CashDifference CashSessionReportEntity::outcome() const {
  // Checked first, because without a count the difference says nothing about the drawer.
  if (!hasCount) return CashDifference::sinConteo;
  if (differenceCents == 0) return CashDifference::cuadrada;
  return differenceCents < 0 ? CashDifference::faltante : CashDifference::sobrante;
}

QString productSortName(ProductSort sort) {
  switch (sort) {
    case ProductSort::amount: return QStringLiteral("amount");
    case ProductSort::units: return QStringLiteral("units");
    case ProductSort::margin: return QStringLiteral("margin");
  }
  // Reached only by a value outside the enum. With no default case, the compiler can warn when a
  // new sort is not handled.
  return {};
}

}  // namespace morvia
