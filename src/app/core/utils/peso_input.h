#pragma once
// The editing and reading rules of the number fields, free of widgets. An amount of
// whole pesos is read one way (`readPesos`): digits, plainly or grouped by three with
// dots, at most fifteen. What it cannot read is never turned into another amount: the
// peso field keeps the text as typed and shows the reader's message under it, and
// nothing is sent until it reads. Quantities and decimals take the Chilean comma and
// the dot alike (see `parseDecimalText`).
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

// Applies one edit. Blanks and a "$" of `newValue` are dropped. When the edit only
// adds or removes digits of an amount the field had grouped, the digits are grouped
// again with dots, leading zeros kept ("0012" -> "0.012"), caret at the end. Anything
// else ("-1", "1e9", "1,5", a dot typed where no group ends, full-width digits) is
// kept as typed, for `readPesos` to say why it is not an amount; once it reads again
// it is grouped.
PesoEditValue pesoEditUpdate(const PesoEditValue& oldValue, const PesoEditValue& newValue);

// A peso text read: the whole pesos it states, or the words that say why it states
// none (empty for an empty text, which states none and needs no words).
struct PesoReading {
  std::optional<int64_t> pesos;
  QString problem;
};

// The one reader of typed amounts: digits, plain ("1500") or grouped by three with dots
// ("1.500"), blanks around, at most `maxDigits` digits (at most `kMaxPesoDigits`).
// A sign, a decimal comma or dot, another script's digits, a letter or one digit too
// many give no amount and a message for under the field.
PesoReading readPesos(const QString& text, std::optional<int> maxDigits = std::nullopt);

// The text to put into a peso field for an amount of whole pesos: empty for 0, else the
// grouped digits without "$" (callers pass amounts that are not negative).
QString pesoDisplayText(int64_t pesos);

// The whole pesos of `readPesos`: nothing for an empty text or one it cannot read.
std::optional<int64_t> parsePesos(const QString& text);

// `parsePesos` in cents: nothing when the text is not an amount.
std::optional<int64_t> parsePesosAsCents(const QString& text);

// A peso field seeded from an amount stored in cents. The field shows the stored
// amount's whole pesos (`centsToPesos`, the figure every list shows), and reading it
// back gives the stored cents while the text still states those pesos: a form saved
// untouched writes back what it read, cents included, and only a figure someone typed
// is saved as typed. A default one has nothing stored and reads typed amounts only.
class SeededPesos {
 public:
  SeededPesos() = default;
  explicit SeededPesos(int64_t storedCents) : stored_(storedCents) {}

  std::optional<int64_t> stored() const { return stored_; }
  // The text the field starts with: empty when nothing is stored or below one peso.
  QString text() const;
  // The cents `text` stands for: the stored cents when it states the stored whole pesos
  // (an empty text stands for a stored amount below one peso), else the typed pesos in
  // cents; nothing for a text that states no amount, an empty one included.
  std::optional<int64_t> cents(const QString& text) const;
  // True when `text` stands for the stored amount.
  bool keeps(const QString& text) const;

  friend bool operator==(const SeededPesos&, const SeededPesos&) = default;

 private:
  std::optional<int64_t> stored_;
};

// The whole pesos in a peso field's text for the hint notes, which redraw on every
// keystroke: `parsePesos`, or 0 when the text is not an amount (empty text included).
int64_t pesoRawValue(const QString& text);

// A whole count typed by a person (units in stock, a threshold, a count's line): digits,
// plain or grouped by three with dots, as Chile writes them ("1.000" is a thousand).
// Nothing for an empty text or one that states no whole number ("1,5", "1.5", a sign,
// a letter): a field that reads counts keeps such a text as typed and refuses it,
// rather than dropping the separator and reading "1,5" as 15.
std::optional<int64_t> parseWholeCount(const QString& text);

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
