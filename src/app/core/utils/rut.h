#pragma once
// Chilean tax identifier (RUT) in one canonical form for storage and lookups.
#include <QtCore/QString>

namespace morvia {

// Trims, upper-cases and removes dots, blanks and hyphens, then writes
// body "-" check character: "12.345.678-k" -> "12345678-K". Fewer than four characters
// after cleaning are returned as they are ("1.2" -> "12"). The check character is not
// verified and the body is not checked for digits.
QString normalizeRut(const QString& text);

}  // namespace morvia
