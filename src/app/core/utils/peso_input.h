#pragma once
// The editing and reading rules of the number fields, free of widgets. The peso field
// keeps only digits, grouped with dots as the user types, and refuses a keystroke or a
// paste that brings anything else an amount cannot hold (a sign, a letter, a decimal
// comma) or more than fifteen digits. Quantities and decimals take the Chilean comma
// and the dot alike (see `parseDecimalText`).
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace morvia {

// A text being edited and its selection (a caret when start == end), in UTF-16 units.
struct PesoEditValue {
  QString text;
  int selectionStart = 0;
  int selectionEnd = 0;
  friend bool operator==(const PesoEditValue&, const PesoEditValue&) = default;
};

// Applies one edit. Dots, blanks and a "$" of `newValue` are dropped; any other
// character that is not a digit ("-1", "1e9", "1,5"), or more digits than `maxDigits`
// (at most `kMaxPesoDigits`), refuse the edit (returns `oldValue` unchanged, so the
// caller can tell by comparing); no digits give an empty text; otherwise the digits
// grouped with dots, leading zeros kept ("0012" -> "0.012"), with the caret at the end.
PesoEditValue pesoEditUpdate(const PesoEditValue& oldValue, const PesoEditValue& newValue,
                             std::optional<int> maxDigits = std::nullopt);

// The text to put into a peso field for an amount of whole pesos: empty for 0, else the
// grouped digits without "$" (callers pass amounts that are not negative).
QString pesoDisplayText(int64_t pesos);

// The whole pesos in a peso field's text: digits, either plain ("1500") or grouped by
// three with dots ("1.500"), blanks around. Nothing for an empty text, a sign, a "$", a
// decimal part, a letter, a misplaced dot, or more than `kMaxPesos`: the caller refuses
// the value with its field's message.
std::optional<int64_t> parsePesos(const QString& text);

// `parsePesos` in cents: nothing when the text is not an amount.
std::optional<int64_t> parsePesosAsCents(const QString& text);

// The whole pesos in a peso field's text for the hint notes, which redraw on every
// keystroke: `parsePesos`, or 0 when the text is not an amount (empty text included).
int64_t pesoRawValue(const QString& text);

// A quantity or decimal number typed by a person, read with the Chilean comma and the
// dot alike:
// - a comma is the decimal mark; dots before it group thousands ("1,5", "1.234,5");
// - without a comma, one dot is the decimal mark ("1.5", "1.250" kg from a scale);
//   two or more dots group thousands ("1.000.000");
// - grouping dots must sit every three digits; blanks around are ignored.
// Nothing for an empty text, a sign, an exponent, a letter, more than `maxDecimals`
// decimals or more than fifteen digits in all.
std::optional<double> parseDecimalText(const QString& text, int maxDecimals = 3);

}  // namespace morvia
