#pragma once
// Money, tax and weighed-quantity helpers shared by every screen, ticket and report.
// Money is int64_t hundredths of a peso ("cents") unless a name says pesos. Every
// "rounded" value here rounds halves away from zero, as tax documents do.
#include <QtCore/QString>
#include <QtCore/QStringView>

#include "core/utils/document_tax.h"

#include <cstdint>

namespace morvia {

// ---- Money texts ----------------------------------------------------------------

// "$" and the whole pesos of `cents` (`centsToPesos`), grouped with dots:
// 123456 -> "$1.234", 99 -> "$0", -150 -> "$-1".
QString formatCLP(int64_t cents);

// The whole pesos of `cents`, cut toward zero: 149 -> 1, 150 -> 1, -150 -> -1. The one
// way an amount in cents becomes pesos, for what is shown, what a peso field is seeded
// with and what a document states. A sale's lines are whole pesos by this rule, so its
// totals never carry cents to cut.
int64_t centsToPesos(int64_t cents);

// ---- Cents from pesos and quantities ---------------------------------------------
// Cents are made here and nowhere else (scripts/check-cents-division names any other
// `* 100`): a figure a document states in whole pesos is one of these, so the lines, the
// discounts and the totals stored and uploaded add up as the document does. A figure a
// person typed is made cents by `pesosToCents` (core/utils/checked_money.h), which refuses
// what passes kMaxPesos.

// Whole pesos the program computed, in cents: 890 -> 89000; held at the 64-bit limits.
int64_t pesosInCents(int64_t pesos);

// An amount in cents cut toward zero to whole pesos, still in cents, as a document
// states it: 89050 -> 89000, 56850 -> 56800, -150 -> -100.
int64_t wholePesosCents(int64_t cents);

// An amount in cents reached by a rate or a share, rounded to the nearest whole peso
// (halves away from zero), in cents: 56849.6 -> 56800, 56850 -> 56900, -150 -> -200.
// Held at the 64-bit limits; a value that is not a number gives 0.
int64_t roundedPesosCents(double cents);

// What a quantity of a unit price comes to, as a document states the line: the unit
// price cut to whole pesos, times the quantity, cut toward zero to whole pesos, in
// cents: 129 999 cents/kg x 0.755 -> 98 000. A double, since a typed quantity may take
// it past any line's limit: callers bound it before they hold it as an integer. A
// quantity that is not finite gives 0.
double quantityCents(int64_t unitPriceCents, double quantity);

// "$" and the grouped whole pesos: 1500 -> "$1.500", -1500 -> "$-1.500".
QString formatCLPFromPesos(int64_t pesos);

// Grouped digits with "." every three from the right: 0 -> "0", 1234567 -> "1.234.567",
// -1234 -> "-1.234".
QString formatThousands(int64_t value);

// Groups a run of decimal digits exactly as given (leading zeros stay): "0012" -> "0.012".
// The input must hold only digits; an empty input gives an empty text.
QString groupDigits(QStringView digits);

// ---- Value-added tax --------------------------------------------------------------

// The net and tax parts of a gross amount, in the unit of the gross amount.
struct TaxSplit {
  int64_t net = 0;
  int64_t tax = 0;
  friend bool operator==(const TaxSplit&, const TaxSplit&) = default;
};

// Splits the tax out of a gross amount at `rate` percent (19 means 19 %):
// tax = round(gross * rate / (rate + 100)), net = gross - tax. Exempt items, a rate
// that is not positive (or not finite) and a gross amount below 1 give (gross, 0).
TaxSplit splitGrossPrice(int64_t gross, double rate, bool isExempt = false);

// The split a document states for taxable and exempt amounts with IVA included, given
// in cents: both are cut to whole pesos first (`centsToPesos`), then split by `splitGrossPesos`.
// The result is in whole pesos. A rate that is not positive or not finite gives no IVA.
DocumentTaxSplit documentTaxSplit(int64_t taxableCents, int64_t exemptCents, double ratePct);

// net + round(net * rate / 100); the net amount unchanged when the rate or the net
// amount is not positive (or the rate is not finite).
int64_t grossFromNet(int64_t net, double rate);

// ---- Weighed units and quantities -------------------------------------------------
// Weighed units are exactly "kg", "g" (mass) and "l", "ml" (volume), case-sensitive.

// The unit a weighed quantity is entered in and the factor that turns a quantity in
// the stock unit into it.
struct EntryUnit {
  double factor = 1;
  QString unit;
  friend bool operator==(const EntryUnit&, const EntryUnit&) = default;
};

// A null QString stands for an absent unit. kg+g -> (1000, g); g+kg -> (0.001, kg);
// kg alone -> (1000, g); l alone -> (1000, ml); a stock unit outside the table ->
// (1, stock unit unchanged).
EntryUnit weighEntryUnit(const QString& stockUnit, const QString& entryUnit = QString());

// True when `unit` is one of the weighed units.
bool isWeighedStockUnit(const QString& unit);

// Short text of a quantity, as `decimalCommaText` (core/utils/number_text.h) writes it: whole
// values without decimals (3, -2); others with the decimal comma and at most three
// decimals, rounded, trailing zeros dropped (1,5, 0,25, 2.0004 -> 2, 1.0625 -> 1,063).
QString formatWeightQty(double value);

// A stock quantity with its unit. Weighed units: "750 g", 1500 g -> "1,5 kg",
// 1200 ml -> "1,2 l", "2,5 kg". Other units: the number followed directly by
// `unitSuffix` (12 with " u." -> "12 u.").
QString formatStockQty(double quantity, const QString& unit, const QString& unitSuffix = QString());

// A sold quantity (given in the stock unit) with its unit: below one stock unit it is
// shown in the entry unit (0.25 kg sold by g -> "250 g"), otherwise in the stock unit
// ("1.5 kg").
QString formatSoldQty(const QString& stockUnit, const QString& entryUnit, double quantity);

}  // namespace morvia
