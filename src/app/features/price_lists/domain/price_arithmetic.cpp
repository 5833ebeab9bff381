/*
 * Computes, reads and formats whole-peso prices without keeping any state between calls. A bulk
 * adjustment first picks its base price, then applies the percentage, rounds to whole pesos within
 * the allowed range and lastly applies the rounding mode. The readers of typed text answer none
 * for input they refuse, so callers must check before computing.
 */
#include "features/price_lists/domain/price_arithmetic.h"

#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "core/utils/peso_input.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace morvia {

QString priceRoundingLabel(PriceRounding rounding) {
  switch (rounding) {
    case PriceRounding::none: return QStringLiteral("Sin redondeo");
    case PriceRounding::tens: return QStringLiteral("A la decena");
    case PriceRounding::hundreds: return QStringLiteral("A la centena");
    case PriceRounding::ninety: return QStringLiteral("Terminado en 90");
  }
  return {};
}

int64_t roundPesos(double value) {
  // Tested first because every comparison with NaN is false, so it would slip past both limits to
  // a cast that is undefined for it.
  if (std::isnan(value)) return 0;
  const double r = std::round(value);  // halves away from zero
  constexpr double kMax = static_cast<double>(kMaxPricePesos);
  // The limits come before the cast, so infinities and huge products never reach it.
  if (r >= kMax) return kMaxPricePesos;
  if (r <= -kMax) return -kMaxPricePesos;
  return static_cast<int64_t>(r);
}

namespace {

// Whole pesos rounded to the nearest multiple of `step` pesos (halves away from zero).
int64_t nearestMultiple(int64_t pesos, int64_t step) {
  // With a step of 100, 1950 gives 19.5, then 20, then 2000.
  return roundPesos(static_cast<double>(pesos) / static_cast<double>(step)) * step;
}

}  // namespace

int64_t roundPrice(int64_t pesos, PriceRounding rounding) {
  int64_t result = pesos;
  switch (rounding) {
    case PriceRounding::none: break;
    case PriceRounding::tens: result = nearestMultiple(pesos, 10); break;
    case PriceRounding::hundreds: result = nearestMultiple(pesos, 100); break;
    // 1990 goes to 2000 and then 1990; 1940 goes to 1900 and then 1890. For 40 the result is -10,
    // which the last line turns into 1.
    case PriceRounding::ninety: result = nearestMultiple(pesos, 100) - 10; break;
  }
  return result > 0 ? result : 1;
}

int64_t adjustPrice(int64_t pesos, PriceRounding rounding, double percent) {
  // Raising 1990 by 10 percent gives 2189, and 2190 to the nearest ten. A cut of 100 percent or
  // more ends at 1.
  return roundPrice(roundPesos(static_cast<double>(pesos) * (percent / 100.0 + 1)), rounding);
}

int64_t generalPesosInListTerms(const PriceRowItem& row, bool includeTax) {
  const int64_t gross = centsToPesos(row.generalPriceCents);
  return includeTax ? gross : splitGrossPrice(gross, row.taxRate).net;
}

int64_t adjustBasePesos(const PriceRowItem& row, AdjustBase base, std::optional<int64_t> currentPesos,
                        bool includeTax) {
  if (base == AdjustBase::current && currentPesos) return *currentPesos;
  return generalPesosInListTerms(row, includeTax);
}

std::optional<double> readAdjustPercent(const QString& text, bool lower) {
  // Admits no sign, exponent or thousands separator: "1.990" reads as 1.99 here, unlike in a price
  // field.
  static const QRegularExpression kDecimal(QStringLiteral("^[0-9]*\\.?[0-9]*$"));
  QString t = text.trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  if (t.isEmpty() || t == QLatin1String(".") || !kDecimal.match(t).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value) || !(value > 0)) return std::nullopt;
  return lower ? -value : value;
}

std::optional<int64_t> readTypedPesos(const QString& text) {
  const auto pesos = readPesos(text).pesos;
  if (!pesos || *pesos < 1) return std::nullopt;
  return pesos;
}

QString oneDecimalText(double value) { return oneDecimalCommaText(value); }

QString formatDiffPct(std::optional<double> percent) {
  if (!percent || std::isnan(*percent)) return {};
  const double v = *percent;
  const double m = std::fabs(v);
  if (m < 0.05) return QStringLiteral("=");
  QString number;
  const double whole = std::round(m);
  // 12.5 shows as 13 and 2.96 as 3, not "3,0"; 2.25 keeps its decimal as "2,3".
  if (m >= 10 || std::fabs(m - whole) < 0.05) {
    // The cap keeps the cast within range, even for an infinite percentage.
    number = QString::number(static_cast<qint64>(std::min(whole, 9.0e15)));
  } else {
    number = oneDecimalText(m);
  }
  // The number was built from the absolute value, so the sign is taken from the original.
  return (v > 0 ? QStringLiteral("+") : QString(QChar(0x2212))) + number + QLatin1Char('%');
}

QString bulkAdjustExample(std::optional<double> percent, PriceRounding rounding, bool includeTax) {
  QStringList lines;
  if (percent) {
    lines << QStringLiteral("Ejemplo: $1.990 → $") + formatThousands(adjustPrice(1990, rounding, *percent));
  }
  // Added even without a percentage; a list with tax and no percentage gives an empty text.
  if (!includeTax) lines << QStringLiteral("La lista es en neto: se redondea el neto, no el precio con IVA.");
  return lines.join(QLatin1Char('\n'));
}

}  // namespace morvia
