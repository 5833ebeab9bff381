#include "core/utils/peso_input.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Characters a peso text may carry besides its digits: grouping dots, blanks and "$".
bool isPesoDecoration(QChar c) { return c == QLatin1Char('.') || c == QLatin1Char('$') || c.isSpace(); }

// True when every dot of `text` sits between groups of three digits, the first group
// one to three digits long ("1.234.567"); a text without dots passes.
bool dotsGroupThousands(QStringView text) {
  const QList<QStringView> groups = text.split(QLatin1Char('.'));
  if (groups.size() == 1) return true;
  for (qsizetype i = 0; i < groups.size(); ++i) {
    const qsizetype n = groups[i].size();
    if (i == 0 ? (n < 1 || n > 3) : n != 3) return false;
  }
  return true;
}

bool allDigits(QStringView text) {
  for (QChar c : text)
    if (!isAsciiDigit(c)) return false;
  return true;
}
}  // namespace

PesoEditValue pesoEditUpdate(const PesoEditValue& oldValue, const PesoEditValue& newValue,
                             std::optional<int> maxDigits) {
  QString digits;
  digits.reserve(newValue.text.size());
  for (QChar c : newValue.text) {
    if (isAsciiDigit(c))
      digits.append(c);
    else if (!isPesoDecoration(c))
      return oldValue;  // "-1" or "1e9" must not become $1 or $19
  }
  const int limit = maxDigits ? std::min(*maxDigits, kMaxPesoDigits) : kMaxPesoDigits;
  if (digits.size() > limit) return oldValue;
  if (digits.isEmpty()) return PesoEditValue{};
  const QString grouped = groupDigits(digits);
  const int end = static_cast<int>(grouped.size());
  return {grouped, end, end};
}

QString pesoDisplayText(int64_t pesos) {
  if (pesos == 0) return QString();
  return formatThousands(pesos);  // the same grouping; a sign, should one come, stays in front
}

std::optional<int64_t> parsePesos(const QString& text) {
  const QStringView t = QStringView(text).trimmed();
  if (t.isEmpty() || !dotsGroupThousands(t)) return std::nullopt;
  QString digits = t.toString();
  digits.remove(QLatin1Char('.'));
  if (digits.isEmpty() || digits.size() > kMaxPesoDigits || !allDigits(digits)) return std::nullopt;
  const int64_t value = digits.toLongLong();
  if (value > kMaxPesos) return std::nullopt;
  return value;
}

std::optional<int64_t> parsePesosAsCents(const QString& text) {
  const auto pesos = parsePesos(text);
  return pesos ? pesosToCents(*pesos) : std::nullopt;
}

int64_t pesoRawValue(const QString& text) { return parsePesos(text).value_or(0); }

std::optional<double> parseDecimalText(const QString& text, int maxDecimals) {
  const QStringView t = QStringView(text).trimmed();
  if (t.isEmpty()) return std::nullopt;
  for (QChar c : t)
    if (!isAsciiDigit(c) && c != QLatin1Char('.') && c != QLatin1Char(',')) return std::nullopt;
  QStringView whole = t;
  QStringView fraction;
  bool hasMark = false;
  const qsizetype comma = t.indexOf(QLatin1Char(','));
  if (comma >= 0) {
    if (t.lastIndexOf(QLatin1Char(',')) != comma) return std::nullopt;
    whole = t.left(comma);
    fraction = t.mid(comma + 1);
    hasMark = true;
    if (fraction.contains(QLatin1Char('.'))) return std::nullopt;
  } else if (t.count(QLatin1Char('.')) == 1) {
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    whole = t.left(dot);
    fraction = t.mid(dot + 1);
    hasMark = true;
  }
  if (whole.contains(QLatin1Char('.')) && !dotsGroupThousands(whole)) return std::nullopt;
  QString digits = whole.toString();
  digits.remove(QLatin1Char('.'));
  if (digits.isEmpty() && fraction.isEmpty()) return std::nullopt;
  if (hasMark && fraction.isEmpty() && digits.isEmpty()) return std::nullopt;
  if (fraction.size() > maxDecimals) return std::nullopt;
  if (digits.size() + fraction.size() > kMaxPesoDigits) return std::nullopt;
  // Read through the C locale's dot, the one spelling QString::toDouble takes.
  const QString normal = (digits.isEmpty() ? QStringLiteral("0") : digits) +
                         (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction.toString());
  bool ok = false;
  const double value = normal.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace morvia
