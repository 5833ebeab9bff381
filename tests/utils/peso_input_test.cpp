#include "core/utils/peso_input.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

PesoEditValue caretAtEnd(const QString& text) {
  const int end = static_cast<int>(text.size());
  return {text, end, end};
}

TEST(PesoInput, KeepsDigitsGroupedWithCaretAtEnd) {
  struct Case {
    QString old;
    QString typed;
    QString expected;
  };
  const Case cases[] = {
      {"", "1", "1"},
      {"123", "1234", "1.234"},
      {"1.234", "1.2345", "12.345"},
      {"", "$ 1.234.567", "1.234.567"},  // pasted with its sign and grouping
      {"", "0012", "0.012"},  // leading zeros stay
      {"1.234", "1.24", "124"},  // deletion in the middle regroups
      {"", "999999999999999", "999.999.999.999.999"},  // fifteen digits fit without a limit
      // Whatever an amount cannot hold refuses the edit instead of keeping its digits.
      {"5", "12a3", "5"},
      {"5", "-1", "5"},
      {"5", "1e9", "5"},
      {"5", "$ 1.234.567,89", "5"},
      {"5", "9999999999999999", "5"},
      {"5", "99999999999999999999", "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const PesoEditValue out = pesoEditUpdate(caretAtEnd(c.old), PesoEditValue{c.typed, 1, 1});
    EXPECT_EQ(out.text, c.expected);
    EXPECT_EQ(out.selectionStart, c.expected.size());
    EXPECT_EQ(out.selectionEnd, c.expected.size());
  }
}

TEST(PesoInput, MaximumDigitsRefusesTheKeystroke) {
  const PesoEditValue old{QStringLiteral("1.234.567"), 3, 3};  // caret mid-text: must come back as it was
  for (const QString& typed : {QStringLiteral("1.234.5678"), QStringLiteral("x12y34.567z8"), QStringLiteral("81.234.567")}) {
    SCOPED_TRACE(typed.toStdString());
    EXPECT_EQ(pesoEditUpdate(old, caretAtEnd(typed), 7), old);
  }
  EXPECT_EQ(pesoEditUpdate(old, caretAtEnd(QStringLiteral("a1234567b")), 7).text, QStringLiteral("1.234.567"));
  EXPECT_EQ(pesoEditUpdate(PesoEditValue{}, caretAtEnd(QStringLiteral("1")), 0), PesoEditValue{});
}

TEST(PesoInput, DeletingTheLastDigitLeavesAnEmptyFieldWorthZero) {
  const PesoEditValue out = pesoEditUpdate(caretAtEnd(QStringLiteral("5")), PesoEditValue{QString(), 0, 0}, 7);
  EXPECT_EQ(out, PesoEditValue{});
  // Letters are refused, not read as "no digits": the field keeps what it had.
  EXPECT_EQ(pesoEditUpdate(caretAtEnd(QStringLiteral("5")), caretAtEnd(QStringLiteral("abc")), 7), caretAtEnd(QStringLiteral("5")));
  EXPECT_EQ(pesoRawValue(out.text), 0);
}

TEST(PesoInput, DisplayAndRawValue) {
  EXPECT_EQ(pesoDisplayText(0), QString());
  EXPECT_EQ(pesoDisplayText(5), QStringLiteral("5"));
  EXPECT_EQ(pesoDisplayText(1234567), QStringLiteral("1.234.567"));
  struct Case {
    QString text;
    int64_t expected;
  };
  const Case cases[] = {
      {"1.234.567", 1234567}, {"0.012", 12}, {" 12 ", 12},  {"", 0},
      {"abc", 0},             {"1,5", 0},    {"99.999.999.999.999.999.999", 0},  // too large for 64 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    EXPECT_EQ(pesoRawValue(c.text), c.expected);
  }
  EXPECT_EQ(pesoRawValue(pesoDisplayText(987654321)), 987654321);
}

TEST(PesoInput, ParsePesosRefusesWhatItCannotRead) {
  struct Case {
    const char* text;
    std::optional<int64_t> pesos;
  };
  const Case cases[] = {
      {"1.500", 1500},
      {"1500", 1500},
      {" 1.234.567 ", 1234567},
      {"$1.500", std::nullopt},  // the field drops the sign as it is pasted; a text with it is not an amount
      {"0", 0},
      {"999.999.999.999.999", 999999999999999},
      {"", std::nullopt},
      {"$", std::nullopt},
      {"-1", std::nullopt},
      {"1e9", std::nullopt},
      {"1,5", std::nullopt},
      {"1.5", std::nullopt},         // a dot that does not group thousands
      {"12.34.567", std::nullopt},
      {".500", std::nullopt},
      {"1.000.000.000.000.000", std::nullopt},  // sixteen digits
      {"9.223.372.036.854.775.807", std::nullopt},
      {"123.456.789.012.345.678", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parsePesos(QString::fromUtf8(c.text)), c.pesos);
    EXPECT_EQ(parsePesosAsCents(QString::fromUtf8(c.text)),
              c.pesos ? std::optional<int64_t>(*c.pesos * 100) : std::nullopt);
  }
}

TEST(DecimalText, TakesTheChileanCommaAndTheDotAlike) {
  struct Case {
    const char* text;
    int maxDecimals;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1,5", 3, 1.5},
      {"1.5", 3, 1.5},
      {" 2 ", 3, 2},
      {"0,25", 3, 0.25},
      {",5", 3, 0.5},
      {"1,", 3, 1},
      {"1.250", 3, 1.25},  // one dot is the decimal mark: a scale's "1.250" kg
      {"1.234,5", 3, 1234.5},
      {"1.000.000", 3, 1000000},
      {"1.000.000,125", 3, 1000000.125},
      {"1,2345", 3, std::nullopt},  // more decimals than the field takes
      {"1,25", 1, std::nullopt},
      {"1,5,0", 3, std::nullopt},
      {"1,000.5", 3, std::nullopt},
      {"12.34,5", 3, std::nullopt},
      {"1.2.3", 3, std::nullopt},
      {"-1", 3, std::nullopt},
      {"1e9", 3, std::nullopt},
      {"abc", 3, std::nullopt},
      {",", 3, std::nullopt},
      {".", 3, std::nullopt},
      {"", 3, std::nullopt},
      {"1234567890123456", 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseDecimalText(QString::fromUtf8(c.text), c.maxDecimals), c.value);
  }
}

}  // namespace
}  // namespace morvia
