#include "core/utils/peso_input.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

PesoEditValue caretAtEnd(const QString& text) {
  const int end = static_cast<int>(text.size());
  return {text, end, end};
}

TEST(PesoInput, GroupsAmountsAndKeepsWhatIsNotOneAsTyped) {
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
      {"", "999999999999999", "999.999.999.999.999"},
      {"999.999.999.999.999", "999.999.999.999.9999", "9.999.999.999.999.999"},  // shown, and refused by the reader
      // A dot the user typed is theirs: "1.5" is not read as 15, and reads once it groups.
      {"1", "1.", "1."},
      {"1.", "1.5", "1.5"},
      {"1.50", "1.500", "1.500"},
      {"1.5", "15", "15"},
      // Whatever an amount cannot hold stays as typed instead of losing characters.
      {"5", "12a3", "12a3"},
      {"", "-1", "-1"},
      {"1", "1e9", "1e9"},
      {"5", "$ 1.234.567,89", "1.234.567,89"},
      {"-1", "1", "1"},  // the sign taken away: an amount again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    const PesoEditValue out = pesoEditUpdate(caretAtEnd(c.old), caretAtEnd(c.typed));
    EXPECT_EQ(out.text, c.expected);
    EXPECT_EQ(out.selectionEnd, c.expected.size());
  }
  EXPECT_EQ(pesoEditUpdate(caretAtEnd(QStringLiteral("5")), PesoEditValue{QString(), 0, 0}), PesoEditValue{});
}

TEST(PesoInput, ReaderSaysWhyATextIsNoAmount) {
  struct Case {
    QString text;
    std::optional<int> maxDigits;
    std::optional<int64_t> pesos;
    QString problem;
  };
  const QString sign = QStringLiteral("El monto va sin signo");
  const QString whole = QStringLiteral("Solo pesos enteros, sin decimales");
  const QString digitsOnly = QStringLiteral("Escribe solo dígitos");
  const QString script = QStringLiteral("Escribe el monto con los dígitos 0 a 9");
  const QString fifteen = QStringLiteral("El monto admite hasta 15 dígitos");
  const Case cases[] = {
      {"", {}, std::nullopt, ""},
      {"1.500", {}, 1500, ""},
      {"-1", {}, std::nullopt, sign},
      {"+1", {}, std::nullopt, sign},
      {"1e9", {}, std::nullopt, digitsOnly},
      {"1,5", {}, std::nullopt, whole},
      {"1.5", {}, std::nullopt, whole},
      {QStringLiteral("\uFF11\uFF12\uFF13"), {}, std::nullopt, script},
      {"999.999.999.999.999", {}, 999'999'999'999'999, ""},
      {"1.000.000.000.000.000", {}, std::nullopt, fifteen},
      {"99999999999999999999", {}, std::nullopt, fifteen},
      {"12345678", 7, std::nullopt, QStringLiteral("El monto admite hasta 7 dígitos")},
      {"1234567", 7, 1234567, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const PesoReading read = readPesos(c.text, c.maxDigits);
    EXPECT_EQ(read.pesos, c.pesos);
    EXPECT_EQ(read.problem, c.problem);
  }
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

// A field seeded from stored cents shows the cut whole pesos and reads back the stored
// cents while its text states them; anything else reads as typed.
TEST(PesoInput, ASeededFieldGivesBackItsStoredCentsUntouched) {
  const SeededPesos price(89050);
  EXPECT_EQ(price.text(), "890");
  const struct {
    const char* text;
    std::optional<int64_t> cents;
  } cases[] = {{"890", 89050}, {" 890 ", 89050}, {"891", 89100}, {"89050", 8905000}, {"", std::nullopt},
               {"-890", std::nullopt}, {"1.500", 150000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(price.cents(QString::fromUtf8(c.text)), c.cents);
    EXPECT_EQ(price.keeps(QString::fromUtf8(c.text)), c.cents == 89050);
  }
  EXPECT_EQ(SeededPesos(1234567).text(), "12.345");
  EXPECT_EQ(SeededPesos(50).text(), "");
  EXPECT_EQ(SeededPesos(50).cents(""), 50) << "an empty text stands for a stored amount below one peso";
  EXPECT_EQ(SeededPesos().text(), "");
  EXPECT_EQ(SeededPesos().cents(""), std::nullopt) << "nothing stored: an empty text states no amount";
  EXPECT_EQ(SeededPesos().cents("890"), 89000);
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
