#pragma once
// Chilean tax identifier (RUT) in one canonical form for storage and lookups.
#include <QtCore/QString>

#include <optional>

namespace morvia {

// Upper-cases and removes dots, blanks and dashes (their Unicode look-alikes too: no-break
// and thin spaces, en and em dashes, the minus sign, full-width forms), then writes
// body "-" check character: "12.345.678-k" -> "12345678-K". Fewer than four characters
// after cleaning are returned as they are ("1.2" -> "12"). The check character is not
// verified and the body is not checked for digits.
QString normalizeRut(const QString& text);

// True when `text`, once normalised, is a RUT whose check character fits its body: one
// to nine digits (no leading zero) and the modulo-11 check character ("0" to "9" or
// "K"). "12.345.678-5" and "6-k" are valid; "12345678-4" is not.
bool isValidRut(const QString& text);

// What a RUT field shows under itself when its text is not a valid RUT, so every form
// refuses it alike and before anything is sent: a text that is no RUT at all (letters in
// the body, too short or too long) and one whose check character does not fit its body
// each get their message. None for a valid RUT, and none for a blank text: whether a
// field may stay empty is the form's own rule.
std::optional<QString> rutCheckError(const QString& text);

// Valid RUTs for the hints of RUT fields (a hint with a wrong check character teaches it).
inline constexpr const char* kPersonRutExample = "12.345.678-5";
inline constexpr const char* kCompanyRutExample = "76.543.210-3";

}  // namespace morvia
