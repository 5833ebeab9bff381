#include "features/price_lists/domain/price_arithmetic.h"

#include "core/utils/money.h"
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
  if (std::isnan(value)) return 0;
  const double r = std::round(value);  // halves away from zero
  constexpr double kMax = static_cast<double>(kMaxPricePesos);
  if (r >= kMax) return kMaxPricePesos;
  if (r <= -kMax) return -kMaxPricePesos;
  return static_cast<int64_t>(r);
}

int64_t roundPrice(int64_t pesos, PriceRounding rounding) {
  const double p = static_cast<double>(pesos);
  int64_t result = pesos;
  switch (rounding) {
    case PriceRounding::none: break;
    case PriceRounding::tens: result = roundPesos(p / 10) * 10; break;
    case PriceRounding::hundreds: result = roundPesos(p / 100) * 100; break;
    case PriceRounding::ninety: result = roundPesos(p / 100) * 100 - 10; break;
  }
  return result > 0 ? result : 1;
}

int64_t adjustPrice(int64_t pesos, PriceRounding rounding, double percent) {
  return roundPrice(roundPesos(static_cast<double>(pesos) * (percent / 100 + 1)), rounding);
}

int64_t generalPesosInListTerms(const PriceRowItem& row, bool includeTax) {
  const int64_t gross = row.generalPriceCents / 100;
  return includeTax ? gross : splitGrossPrice(gross, row.taxRate).net;
}

int64_t adjustBasePesos(const PriceRowItem& row, AdjustBase base, std::optional<int64_t> currentPesos,
                        bool includeTax) {
  if (base == AdjustBase::current && currentPesos) return *currentPesos;
  return generalPesosInListTerms(row, includeTax);
}

std::optional<double> readAdjustPercent(const QString& text, bool lower) {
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

QString oneDecimalText(double value) {
  // Halves away from zero on the decimal as written: 23.45 is 234.49999... tenths in
  // binary, which still counts as a half.
  const double scaled = value * 10;
  double tenths = std::round(scaled);
  const double whole = std::trunc(scaled);
  if (std::fabs(std::fabs(scaled - whole) - 0.5) < 1e-9) tenths = whole + (scaled < 0 ? -1 : 1);
  const bool negative = tenths < 0;
  const double magnitude = std::fabs(tenths);
  const auto units = static_cast<qint64>(std::floor(magnitude / 10));
  const auto decimal = static_cast<qint64>(magnitude - static_cast<double>(units) * 10);
  return (negative ? QStringLiteral("-") : QString()) + QString::number(units) + QLatin1Char(',') +
         QString::number(decimal);
}

QString formatDiffPct(std::optional<double> percent) {
  if (!percent || std::isnan(*percent)) return {};
  const double v = *percent;
  const double m = std::fabs(v);
  if (m < 0.05) return QStringLiteral("=");
  QString number;
  const double whole = std::round(m);
  if (m >= 10 || std::fabs(m - whole) < 0.05) {
    number = QString::number(static_cast<qint64>(std::min(whole, 9.0e15)));
  } else {
    number = oneDecimalText(m);
  }
  return (v > 0 ? QStringLiteral("+") : QString(QChar(0x2212))) + number + QLatin1Char('%');
}

QString bulkAdjustExample(std::optional<double> percent, PriceRounding rounding, bool includeTax) {
  QStringList lines;
  if (percent) {
    lines << QStringLiteral("Ejemplo: $1.990 → $") + formatThousands(adjustPrice(1990, rounding, *percent));
  }
  if (!includeTax) lines << QStringLiteral("La lista es en neto: se redondea el neto, no el precio con IVA.");
  return lines.join(QLatin1Char('\n'));
}

}  // namespace morvia
