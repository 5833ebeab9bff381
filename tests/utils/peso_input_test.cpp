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
      {"", "12a3", "123"},  // pasted with a letter
      {"", "$ 1.234.567,89", "123.456.789"},
      {"", "0012", "0.012"},  // leading zeros stay
      {"1.234", "1.24", "124"},  // deletion in the middle regroups
      {"", "99999999999999999999", "99.999.999.999.999.999.999"},  // no limit set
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
  EXPECT_EQ(pesoEditUpdate(caretAtEnd(QStringLiteral("5")), caretAtEnd(QStringLiteral("abc")), 7), PesoEditValue{});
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

}  // namespace
}  // namespace morvia
