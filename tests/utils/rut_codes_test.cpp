#include "core/utils/codes.h"
#include "core/utils/rut.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

#include <set>

namespace morvia {
namespace {

TEST(Rut, Normalises) {
  struct Case {
    QString text;
    const char* expected;
  };
  const Case cases[] = {
      {"12.345.678-k", "12345678-K"},
      {"  12.345.678-5\t", "12345678-5"},
      {"12 345 678 - 5", "12345678-5"},
      {"123456785", "12345678-5"},
      {"11111111-1", "11111111-1"},
      {"7.654.321-K", "7654321-K"},
      {"1234", "123-4"},  // the shortest text that is split
      {"123", "123"},
      {"1.2", "12"},
      {"  1-9  ", "19"},
      {"", ""},
      {"---", ""},
      {"ab.cd-e", "ABCD-E"},  // not checked for digits
      // Pasted from documents and web pages: Unicode blanks and dashes count as ASCII ones.
      {QStringLiteral("12\u00A0345\u00A0678\u2013K"), "12345678-K"},       // no-break spaces, en dash
      {QStringLiteral("12\u202F345\u2009678\u2014k"), "12345678-K"},       // narrow and thin spaces, em dash
      {QStringLiteral("12.345.678\u22125"), "12345678-5"},                  // minus sign
      {QStringLiteral("12\uFF0E345\uFF0E678\uFF0D5"), "12345678-5"},      // full-width dot and hyphen
      {QStringLiteral("\uFEFF12345678\u2010" "5\u200B"), "12345678-5"},   // BOM, hyphen, zero-width space
      {QStringLiteral("\u3000" "7654321\u00AD" "K\u2028"), "7654321-K"},  // ideographic space, soft hyphen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(normalizeRut(c.text), QString::fromLatin1(c.expected));
  }
}

TEST(Rut, ChecksTheCheckCharacter) {
  const std::pair<const char*, bool> cases[] = {
      {"12.345.678-5", true}, {"12345678-4", false}, {"10.000.013-k", true}, {"10000013-0", false},
      {"10.000.004-0", true}, {"6-K", true},          {"11111111-1", true},   {"7.654.321-K", false},
      {"7654321-6", true},    {"012345678-5", false}, {"1234567890-1", false}, {"12A45678-5", false},
      {"", false},            {"5", false},           {"12345678-", false}, {"6-k", true},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(isValidRut(QString::fromUtf8(text)), valid) << text;
}

TEST(Rut, AFieldIsRefusedWithTheMessageThatNamesWhatIsWrong) {
  const QString wrongDigit = QStringLiteral("El RUT no es válido: revisa el dígito verificador.");
  const QString notARut = QStringLiteral("El RUT no es válido: escríbelo como 12.345.678-5.");
  const std::pair<const char*, std::optional<QString>> cases[] = {
      {"12.345.678-5", std::nullopt}, {"76.543.210-3", std::nullopt}, {" 10.000.013-k ", std::nullopt},
      {"", std::nullopt},             {"  ", std::nullopt},  // blank: the form's own rule decides
      {"12.345.678-0", wrongDigit},   {"76.123.456-1", wrongDigit},  {"76.543.210-9", wrongDigit},
      {"12345678", wrongDigit},       // the last digit is taken as the check character
      {"12.3A5.678-5", notARut},      {"012.345.678-5", notARut},    {"1234567890-1", notARut},
      {"12.345.678-X", notARut},      {"5", notARut},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(rutCheckError(QString::fromUtf8(text)), expected) << text;
  EXPECT_TRUE(isValidRut(QString::fromLatin1(kPersonRutExample)));
  EXPECT_TRUE(isValidRut(QString::fromLatin1(kCompanyRutExample)));
}

TEST(InternalCode, SixteenDigitsEveryDigitReachable) {
  std::set<int> firstDigits;
  std::set<int> digitsAt[16];
  std::set<int64_t> codes;
  for (int n = 0; n < 2000; ++n) {
    const int64_t code = generateInternalCode();
    ASSERT_GE(code, 1000000000000000LL);
    ASSERT_LE(code, 9999999999999999LL);
    codes.insert(code);
    int64_t rest = code;
    for (int pos = 15; pos >= 0; --pos, rest /= 10) digitsAt[pos].insert(static_cast<int>(rest % 10));
  }
  EXPECT_EQ(codes.size(), 2000u);  // 16 random digits do not repeat in 2000 draws
  EXPECT_EQ(digitsAt[0], (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  for (int pos = 1; pos < 16; ++pos) EXPECT_EQ(digitsAt[pos].size(), 10u) << "position " << pos;
}

}  // namespace
}  // namespace morvia
