#pragma once
// The arithmetic of list prices. The editor works in whole pesos; only saving turns
// them into cents. Every rounding here takes halves away from zero.
#include "core/utils/checked_money.h"
#include "features/price_lists/domain/price_list_entities.h"

#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

enum class PriceRounding { none, tens, hundreds, ninety };
enum class AdjustBase { general, current };

// The rounding modes in the order the dialog offers them, and their labels.
inline constexpr PriceRounding kPriceRoundings[] = {PriceRounding::none, PriceRounding::tens,
                                                    PriceRounding::hundreds, PriceRounding::ninety};
QString priceRoundingLabel(PriceRounding rounding);

struct BulkAdjustment {
  double percent = 0;  // positive raises, negative lowers
  AdjustBase base = AdjustBase::general;
  PriceRounding rounding = PriceRounding::tens;
  friend bool operator==(const BulkAdjustment&, const BulkAdjustment&) = default;
};

// The largest price in pesos that a list keeps, the largest amount any field takes.
// Larger typed prices count as no price, and computed prices stop there.
inline constexpr int64_t kMaxPricePesos = kMaxPesos;

// The nearest whole number of a double, halves away from zero, limited to
// ±kMaxPricePesos (a value that is not a number gives 0).
int64_t roundPesos(double value);

// The mode's rule applied to `pesos`; a result that is not above 0 becomes 1.
int64_t roundPrice(int64_t pesos, PriceRounding rounding);

// roundPrice(round(pesos × (percent ÷ 100 + 1)), rounding).
int64_t adjustPrice(int64_t pesos, PriceRounding rounding, double percent);

// The base of an adjustment for one item: with `current` the list's current price when
// it has one; otherwise the general gross price in whole pesos, or its net part under
// the item's tax rate when the list is net.
int64_t adjustBasePesos(const PriceRowItem& row, AdjustBase base, std::optional<int64_t> currentPesos,
                        bool includeTax);

// The general price of an item in the list's terms (gross, or its net part).
int64_t generalPesosInListTerms(const PriceRowItem& row, bool includeTax);

// The percentage typed in the bulk-adjustment field: "," reads as "."; a text that is
// not one finite decimal number, or a number not above 0, has no value. `lower`
// negates it.
std::optional<double> readAdjustPercent(const QString& text, bool lower);

// A price typed in a price field ("1.990"), read by the one amount reader (`readPesos`):
// its whole pesos when they are at least 1; anything else (empty, 0, "1.5", a sign,
// sixteen digits) is none.
std::optional<int64_t> readTypedPesos(const QString& text);

// `value` with one decimal (halves away from zero) and a decimal comma: 2.25 -> "2,3".
QString oneDecimalText(double value);

// The short text of a percentage difference: "" for none, "=" below 0.05 in size,
// else "+" or "−" (U+2212), the number (whole from 10 up, or when the one-decimal
// value is whole) and "%".
QString formatDiffPct(std::optional<double> percent);

// The example line of the bulk-adjustment dialog for a value, and the net-list line.
QString bulkAdjustExample(std::optional<double> percent, PriceRounding rounding, bool includeTax);

}  // namespace morvia
