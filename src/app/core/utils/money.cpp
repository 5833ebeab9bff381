#include "core/utils/checked_money.h"
#include "core/utils/money.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvia {

QString groupDigits(QStringView digits) {
  const qsizetype n = digits.size();
  QString out;
  out.reserve(n + n / 3);
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.append(QLatin1Char('.'));
    out.append(digits[i]);
  }
  return out;
}

std::optional<int64_t> checkedAdd(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_add_overflow(a, b, &out)) return std::nullopt;
  return out;
}

std::optional<int64_t> checkedMultiply(int64_t a, int64_t b) {
  int64_t out = 0;
  if (__builtin_mul_overflow(a, b, &out)) return std::nullopt;
  return out;
}

int64_t saturatingAdd(int64_t a, int64_t b) {
  if (auto sum = checkedAdd(a, b)) return *sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t saturatingMultiply(int64_t a, int64_t b) {
  if (auto product = checkedMultiply(a, b)) return *product;
  return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

std::optional<int64_t> pesosToCents(int64_t pesos) {
  if (pesos < 0 || pesos > kMaxPesos) return std::nullopt;
  return pesos * 100;
}

bool isShowableQuantity(double value) { return std::isfinite(value) && std::abs(value) < 1e15; }

QString formatThousands(int64_t value) {
  // The magnitude in unsigned arithmetic, so that the most negative value works too.
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  QString grouped = groupDigits(QString::number(magnitude));
  if (value < 0) grouped.prepend(QLatin1Char('-'));
  return grouped;
}

QString formatCLPFromPesos(int64_t pesos) { return QLatin1Char('$') + formatThousands(pesos); }

int64_t centsToPesos(int64_t cents) { return cents / 100; }

QString formatCLP(int64_t cents) { return formatCLPFromPesos(centsToPesos(cents)); }

int64_t pesosInCents(int64_t pesos) { return saturatingMultiply(pesos, 100); }

int64_t wholePesosCents(int64_t cents) { return centsToPesos(cents) * 100; }

int64_t roundedPesosCents(double cents) {
  if (std::isnan(cents)) return 0;
  // Pesos beyond what 64-bit cents hold are held at the limit (llround of them is undefined).
  constexpr double kLargestPesos = 9.2e16;
  const double pesos = std::clamp(cents / 100.0, -kLargestPesos, kLargestPesos);
  return pesosInCents(std::llround(pesos));
}

double quantityCents(int64_t unitPriceCents, double quantity) {
  if (!std::isfinite(quantity)) return 0;
  return std::trunc(static_cast<double>(centsToPesos(unitPriceCents)) * quantity) * 100;
}

DocumentTaxSplit documentTaxSplit(int64_t taxableCents, int64_t exemptCents, double ratePct) {
  // Rates are whole percents in this country; a rate is read to the nearest one.
  const int rate = std::isfinite(ratePct) && ratePct > 0 && ratePct < 1000 ? static_cast<int>(std::lround(ratePct)) : 0;
  return splitGrossPesos(centsToPesos(taxableCents), centsToPesos(exemptCents), rate);
}

TaxSplit splitGrossPrice(int64_t gross, double rate, bool isExempt) {
  if (isExempt || !(rate > 0) || !std::isfinite(rate) || gross < 1) return {gross, 0};
  // std::llround rounds halves away from zero; the order of operations is kept so that
  // every screen gets the same tax for the same gross amount.
  const int64_t tax = std::llround(static_cast<double>(gross) * rate / (rate + 100.0));
  return {gross - tax, tax};
}

int64_t grossFromNet(int64_t net, double rate) {
  if (!(rate > 0) || !std::isfinite(rate) || net <= 0) return net;
  return net + std::llround(static_cast<double>(net) * rate / 100.0);
}

}  // namespace morvia
