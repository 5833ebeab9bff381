#include "core/utils/number_text.h"

#include "core/utils/money.h"

#include <cmath>
#include <cstdio>

namespace morvia {

namespace {

// `value` with exactly three decimals and a decimal point, rounded half away from zero
// on the exact value of the double. printf rounds exact ties to even (1.0625 ->
// "1.062"), so ties are detected and rounded here; every other value printf rounds
// correctly.
QString fixedThreeDecimals(double value) {
  const double scaled = value * 1000.0;
  const double error = std::fma(value, 1000.0, -scaled);  // 0 when `scaled` is exact
  if (error == 0 && std::fabs(scaled - std::trunc(scaled)) == 0.5) {
    const int64_t units = std::llround(scaled);  // exact tie: |scaled| < 2^52
    const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    return QStringLiteral("%1%2.%3")
        .arg(units < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 1000)
        .arg(static_cast<uint>(magnitude % 1000), 3, 10, QLatin1Char('0'));
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  return QString::fromLatin1(buffer);
}

}  // namespace

QString countText(int64_t count, const QString& one, const QString& many) {
  return countNumber(count) + QLatin1Char(' ') + countNoun(count, one, many);
}

QString countNumber(int64_t count) { return formatThousands(count); }

QString fewNames(const QStringList& names, int shown) {
  if (names.size() <= shown) return names.join(QStringLiteral(", "));
  return names.mid(0, shown).join(QStringLiteral(", ")) + QStringLiteral(" y ") + countNumber(names.size() - shown) +
         QStringLiteral(" más");
}

QString countNoun(int64_t count, const QString& one, const QString& many) { return count == 1 ? one : many; }

QString decimalCommaText(double value) {
  if (!std::isfinite(value)) return QString::number(value);
  if (value == std::trunc(value)) return QString::number(value == 0 ? 0.0 : value, 'f', 0);
  QString text = fixedThreeDecimals(value);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  // A small negative value rounds to zero: show "0", not "-0".
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  text.replace(QLatin1Char('.'), QLatin1Char(','));
  return text;
}

QString oneDecimalCommaText(double value) {
  if (!std::isfinite(value)) return QString::number(value);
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

}  // namespace morvia
