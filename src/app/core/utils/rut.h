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

// Whether the check character of a RUT (in any form normalizeRut accepts) matches its
// body by the modulo-11 rule ("K" for 10, "0" for 11). A body that is empty or not all
// digits never matches.
bool hasValidRutCheckDigit(const QString& text);

}  // namespace morvia
