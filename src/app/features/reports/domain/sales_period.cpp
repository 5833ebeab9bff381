/*
 * Works out the day ranges of a sales report and of its comparison, and words them for the
 * screens. ofPreset and custom fill both ranges together, with first and last day included; label
 * and compareLabel only read them. All arithmetic is on calendar dates, and the current day comes
 * in as an argument, so the same input gives the same period.
 */
#include "features/reports/domain/sales_period.h"

#include "core/utils/date_labels.h"

#include <utility>

namespace morvia {

namespace {

QDate firstOfMonth(QDate day) { return QDate(day.year(), day.month(), 1); }

}  // namespace

SalesPeriod SalesPeriod::ofPreset(SalesPeriodPreset preset, QDate t) {
  switch (preset) {
    case SalesPeriodPreset::today:
      return {preset, t, t, t.addDays(-1), t.addDays(-1)};
    case SalesPeriodPreset::yesterday: {
      const QDate y = t.addDays(-1);
      return {preset, y, y, y.addDays(-1), y.addDays(-1)};
    }
    // Today counts as the seventh day: on 10 November this is 4 to 10 November against 28 October
    // to 3 November.
    case SalesPeriodPreset::last7: {
      const QDate f = t.addDays(-6);
      return {preset, f, t, f.addDays(-7), f.addDays(-1)};
    }
    // Compares with the same stretch of the previous month, cut to its length: 14 March compares
    // with 1 to 14 February, 31 March with 1 to 28 (or 29) February.
    case SalesPeriodPreset::thisMonth: {
      const QDate before = firstOfMonth(t).addMonths(-1);
      const QDate compareTo(before.year(), before.month(), std::min(t.day(), before.daysInMonth()));
      return {preset, firstOfMonth(t), t, before, compareTo};
    }
    // Both ranges are whole months, so they may differ in number of days.
    case SalesPeriodPreset::lastMonth: {
      const QDate p = firstOfMonth(t).addMonths(-1);
      const QDate q = p.addMonths(-1);
      return {preset, p, p.addDays(p.daysInMonth() - 1), q, q.addDays(q.daysInMonth() - 1)};
    }
    case SalesPeriodPreset::custom:
      return custom(t, t);
  }
  return custom(t, t);
}

// Both ends count, hence the + 1: 5 to 8 May is 4 days, compared with 1 to 4 May.
SalesPeriod SalesPeriod::custom(QDate a, QDate b) {
  if (b < a) std::swap(a, b);
  const qint64 n = a.daysTo(b) + 1;
  const QDate compareTo = a.addDays(-1);
  return {SalesPeriodPreset::custom, a, b, compareTo.addDays(-(n - 1)), compareTo};
}

QString SalesPeriod::label() const {
  switch (preset) {
    case SalesPeriodPreset::today: return QStringLiteral("Hoy");
    case SalesPeriodPreset::yesterday: return QStringLiteral("Ayer");
    case SalesPeriodPreset::last7: return QStringLiteral("Últimos 7 días");
    case SalesPeriodPreset::thisMonth: return QStringLiteral("Este mes");
    case SalesPeriodPreset::lastMonth: return QStringLiteral("Mes pasado");
    case SalesPeriodPreset::custom: break;
  }
  return salesRangeText(from, to);
}

QString SalesPeriod::compareLabel() const {
  if (preset == SalesPeriodPreset::today) return QStringLiteral("ayer");
  if (preset == SalesPeriodPreset::yesterday) return QStringLiteral("el día anterior");
  return salesRangeText(compareFrom, compareTo);
}

// The year takes part in the test though it is not shown: November of two different years must not
// collapse into one short range.
QString salesRangeText(QDate a, QDate b) {
  const auto day = [](QDate d) { return QString::number(d.day()); };
  if (a == b) return day(a) + QLatin1Char(' ') + shortMonthName(a.month());
  if (a.year() == b.year() && a.month() == b.month())
    return day(a) + QStringLiteral("–") + day(b) + QLatin1Char(' ') + shortMonthName(a.month());
  return day(a) + QLatin1Char(' ') + shortMonthName(a.month()) + QStringLiteral(" – ") + day(b) + QLatin1Char(' ') +
         shortMonthName(b.month());
}

QString reportDateText(QDate day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace morvia
