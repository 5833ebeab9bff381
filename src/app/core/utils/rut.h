#pragma once
// Chilean tax identifier (RUT) in one canonical form for storage and lookups.
#include <QtCore/QString>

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

}  // namespace morvia
