/*
 * Turns text typed or pasted into a number field into whole pesos, cents or a decimal, and
 * regroups the text while it is being edited. The peso and whole-count parsers go through
 * `readPesos`, so the editor, the seeded field and the saved value agree on what counts as an
 * amount. `parseDecimalText` has rules of its own because a single dot means something different
 * there. Nothing is kept between calls except the stored cents inside a `SeededPesos`.
 */
#include "core/utils/peso_input.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// True when every dot of `text` sits between groups of three digits, the first group
// one to three digits long ("1.234.567"); a text without dots passes.
bool dotsGroupThousands(QStringView text) {
  // Only group lengths are measured, so callers check the characters themselves. An empty group
  // fails: ".500" and "1." are both refused.
  const QList<QStringView> groups = text.split(QLatin1Char('.'));
  if (groups.size() == 1) return true;
  for (qsizetype i = 0; i < groups.size(); ++i) {
    const qsizetype n = groups[i].size();
    if (i == 0 ? (n < 1 || n > 3) : n != 3) return false;
  }
  return true;
}

}  // namespace

PesoReading readPesos(const QString& text, std::optional<int> maxDigits) {
  const QStringView t = QStringView(text).trimmed();
  if (t.isEmpty()) return {};
  qsizetype digits = 0;
  for (QChar c : t) {
    if (isAsciiDigit(c)) {
      ++digits;
    } else if (c == QLatin1Char('-') || c == QLatin1Char('+') || c == QChar(0x2212)) {
      return {std::nullopt, QStringLiteral("El monto va sin signo")};
    } else if (c == QLatin1Char(',')) {
      return {std::nullopt, QStringLiteral("Solo pesos enteros, sin decimales")};
    } else if (c.isDigit()) {
      return {std::nullopt, QStringLiteral("Escribe el monto con los dígitos 0 a 9")};
    } else if (c != QLatin1Char('.')) {
      return {std::nullopt, QStringLiteral("Escribe solo dígitos")};
    }
  }
  // A misplaced dot is taken for a decimal mark: "1.5" splits into groups of 1 and 1 and gets the
  // message about decimals. Past this check the text holds at least one digit.
  if (!dotsGroupThousands(t)) return {std::nullopt, QStringLiteral("Solo pesos enteros, sin decimales")};
  // A caller's limit can only tighten the general one, and a limit of zero or less counts as 1.
  const int limit = maxDigits ? std::clamp(*maxDigits, 1, kMaxPesoDigits) : kMaxPesoDigits;
  if (digits > limit) return {std::nullopt, QStringLiteral("El monto admite hasta %1 dígitos").arg(limit)};
  QString plain = t.toString();
  plain.remove(QLatin1Char('.'));
  const int64_t value = plain.toLongLong();
  if (value > kMaxPesos) return {std::nullopt, QStringLiteral("El monto admite hasta %1 dígitos").arg(limit)};
  return {value, QString()};
}

std::optional<int64_t> parseWholeCount(const QString& text) { return readPesos(text).pesos; }

PesoEditValue pesoEditUpdate(const PesoEditValue& oldValue, const PesoEditValue& newValue) {
  // Blanks and a "$" are decoration of a pasted amount; the caret keeps its place among
  // the characters that stay.
  QString text;
  text.reserve(newValue.text.size());
  int caret = 0;
  for (qsizetype i = 0; i < newValue.text.size(); ++i) {
    const QChar c = newValue.text.at(i);
    if (c == QLatin1Char('$') || c.isSpace()) continue;
    text.append(c);
    // Only kept characters before the caret advance it: in "$ 12a" with the caret at 4, the result
    // is "12a" with the caret at 2.
    if (i < newValue.selectionEnd) ++caret;
  }
  if (text.isEmpty()) return PesoEditValue{};
  const auto groupedAtEnd = [](QStringView digitsAndDots) {
    QString digits = digitsAndDots.toString();
    digits.remove(QLatin1Char('.'));
    const QString grouped = groupDigits(digits);
    const int end = static_cast<int>(grouped.size());
    return PesoEditValue{grouped, end, end};
  };
  // Digits added to or taken from digits the field grouped: the dots are the field's
  // own, placed again.
  const bool onlyDigitsAndDots = std::all_of(text.cbegin(), text.cend(),
                                             [](QChar c) { return isAsciiDigit(c) || c == QLatin1Char('.'); });
  const QStringView old = QStringView(oldValue.text).trimmed();
  // The old text tells whose dots these are. From "1.234" to "1.2345" the dot count does not grow,
  // so the digits regroup as "12.345"; from "1" to "1." it grows, so the text must read as an
  // amount or stay as typed. Length is not checked here, leaving `readPesos` to report too many
  // digits.
  if (onlyDigitsAndDots && dotsGroupThousands(old) && text.count(QLatin1Char('.')) <= old.count(QLatin1Char('.')))
    return groupedAtEnd(text);
  // A text typed with its own dots, or one that was not an amount: grouped only once it
  // reads, else kept as typed.
  if (readPesos(text).pesos) return groupedAtEnd(text);
  return {text, caret, caret};
}

QString pesoDisplayText(int64_t pesos) {
  if (pesos == 0) return QString();
  return formatThousands(pesos);  // the same grouping; a sign, should one come, stays in front
}

std::optional<int64_t> parsePesos(const QString& text) { return readPesos(text).pesos; }

std::optional<int64_t> parsePesosAsCents(const QString& text) {
  const auto pesos = parsePesos(text);
  return pesos ? pesosToCents(*pesos) : std::nullopt;
}

QString SeededPesos::text() const { return stored_ ? pesoDisplayText(centsToPesos(*stored_)) : QString(); }

bool SeededPesos::keeps(const QString& text) const {
  if (!stored_) return false;
  const int64_t storedPesos = centsToPesos(*stored_);
  // An amount below one peso is seeded as an empty text, so an untouched empty field still matches
  // it.
  if (text.trimmed().isEmpty()) return storedPesos == 0;
  const auto pesos = parsePesos(text);
  return pesos && *pesos == storedPesos;
}

std::optional<int64_t> SeededPesos::cents(const QString& text) const {
  // This comes before parsing, which would lose the odd cents: with 149 stored the field shows
  // "1", and reading "1" gives back 149 rather than 100.
  if (keeps(text)) return stored_;
  return parsePesosAsCents(text);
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
  // A comma settles the decimal mark, so "1.234,5" splits into "1.234" and "5", while a dot after
  // the comma, as in "1,234.5", is refused.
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
  // One side of the mark may be missing, but not both: ",5" gives 0.5 and "5," gives 5, while ","
  // alone gives nothing.
  if (digits.isEmpty() && fraction.isEmpty()) return std::nullopt;
  if (hasMark && fraction.isEmpty() && digits.isEmpty()) return std::nullopt;
  // Decimals are counted as typed, trailing zeros included, so with a maximum of 3 "1,5000" is
  // refused rather than rounded.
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
