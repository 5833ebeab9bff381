#pragma once
// The editing rule of the peso input field, free of widgets: the field keeps only
// digits, grouped with dots as the user types, and may limit how many digits fit.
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

// Applies one edit. Non-digits of `newValue` are dropped; more digits than `maxDigits`
// refuse the edit (returns `oldValue` unchanged, so the caller can tell by comparing);
// no digits give an empty text; otherwise the digits grouped with dots, leading zeros
// kept ("0012" -> "0.012"), with the caret at the end.
PesoEditValue pesoEditUpdate(const PesoEditValue& oldValue, const PesoEditValue& newValue,
                             std::optional<int> maxDigits = std::nullopt);

// The text to put into a peso field for an amount of whole pesos: empty for 0, else the
// grouped digits without "$" (callers pass amounts that are not negative).
QString pesoDisplayText(int64_t pesos);

// The whole pesos in a peso field's text: dots removed, trimmed, read as a decimal
// integer; 0 when that fails (empty text included).
int64_t pesoRawValue(const QString& text);

}  // namespace morvia
