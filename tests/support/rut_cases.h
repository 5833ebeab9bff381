#pragma once
// The RUTs every form that takes one is tried with: two whose check character does not
// fit their body (refused under the field, nothing sent) and two valid ones (sent).
#include <QtCore/QString>

namespace morvia::test {

struct RutCase {
  const char* typed;
  bool valid;
};

inline constexpr RutCase kRutCases[] = {
    {"12.345.678-0", false},
    {"76.123.456-1", false},
    {"12.345.678-5", true},
    {"76.543.210-3", true},
};

inline QString rutCaseText(const RutCase& c) { return QString::fromLatin1(c.typed); }

inline const QString kWrongRutDigitMessage = QStringLiteral("El RUT no es válido: revisa el dígito verificador.");

}  // namespace morvia::test
