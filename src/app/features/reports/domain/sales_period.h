#pragma once
// The scope of every sales report: a period of whole local days with the period it is
// compared with, and a store (empty: all stores of the organisation). Days are calendar
// dates, so a 23- or 25-hour day around a clock change is still one day.
#include <QtCore/QDate>
#include <QtCore/QString>

namespace morvia {

enum class SalesPeriodPreset { today, yesterday, last7, thisMonth, lastMonth, custom };

struct SalesPeriod {
  SalesPeriodPreset preset = SalesPeriodPreset::thisMonth;
  QDate from;
  QDate to;
  QDate compareFrom;
  QDate compareTo;

  // The preset's days as seen on `today` (a custom preset gives the one day `today`).
  static SalesPeriod ofPreset(SalesPeriodPreset preset, QDate today);
  // From a to b (either order), compared with as many days ending the day before.
  static SalesPeriod custom(QDate a, QDate b);

  // "Hoy", "Ayer", "Últimos 7 días", "Este mes", "Mes pasado" or the custom range.
  QString label() const;
  // "ayer", "el día anterior" or the range of the comparison days.
  QString compareLabel() const;

  // The comparison days take no part.
  friend bool operator==(const SalesPeriod& a, const SalesPeriod& b) {
    return a.preset == b.preset && a.from == b.from && a.to == b.to;
  }
};

// "7 nov", "1–13 nov", "28 oct – 3 nov"; years are never shown.
QString salesRangeText(QDate a, QDate b);
// "yyyy-MM-dd", as report requests carry dates.
QString reportDateText(QDate day);

struct SalesScope {
  SalesPeriod period;
  QString storeId;  // empty: all stores

  SalesScope withPeriod(SalesPeriod p) const { return {std::move(p), storeId}; }
  SalesScope withStore(QString id) const { return {period, std::move(id)}; }
  friend bool operator==(const SalesScope&, const SalesScope&) = default;
};

}  // namespace morvia
