/*
 * Pins the text form of lists: joinCsv trims items, drops blank ones and puts bare commas between
 * the rest, while splitCsv and splitCsvInts read that text back and also accept untidy input. Each
 * test walks a table of cases, so a new rule is one more row.
 */
#include "core/utils/comma_list.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

TEST(CommaList, WritesTrimmedItemsWithoutEmptiesOrBlanks) {
  struct Case {
    QStringList items;
    const char* stored;
  };
  const Case cases[] = {
      {{}, ""},
      {{"", "  "}, ""},
      {{"vip"}, "vip"},
      {{" vip", "mayorista "}, "vip,mayorista"},
      {{"a", "", " b ", "c"}, "a,b,c"},
      {{"dos palabras", "x"}, "dos palabras,x"},  // blanks inside an item stay
  };
  for (const Case& c : cases) {
    const QString stored = joinCsv(c.items);
    EXPECT_EQ(stored, QString::fromUtf8(c.stored)) << c.items.join('|').toStdString();
    // QString's == treats null and empty as equal, so the comparison above would let a null result
    // through.
    EXPECT_FALSE(stored.isNull()) << "an empty list is the empty text, never null";
  }
}

TEST(CommaList, ReadsBySplittingTrimmingAndDroppingEmpties) {
  struct Case {
    const char* stored;
    QStringList items;
  };
  const Case cases[] = {
      {"", {}},
      {",,", {}},
      {" vip , ,mayorista ", {"vip", "mayorista"}},  // a blank before, a comma, a blank, a comma
      {"a,b", {"a", "b"}},
      {"dos palabras, x", {"dos palabras", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCsv(QString::fromUtf8(c.stored)), c.items) << c.stored;
}

TEST(CommaList, WeekdaysDropItemsThatAreNotWholeNumbers) {
  struct Case {
    const char* stored;
    QList<int> days;
  };
  // "2.5" is dropped whole, not cut to 2, so "2.5,4" leaves just 4; order stays as written, as in
  // {6, 1}.
  const Case cases[] = {
      {"1, 3,,x,5", {1, 3, 5}},
      {"", {}},
      {"7", {7}},
      {"2.5,4", {4}},
      {" 6 ,1", {6, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCsvInts(QString::fromUtf8(c.stored)), c.days) << c.stored;
  EXPECT_EQ(joinCsv(QList<int>{1, 3, 5}), QStringLiteral("1,3,5"));
  EXPECT_EQ(splitCsvInts(joinCsv(QList<int>{2, 7})), (QList<int>{2, 7}));
}

}  // namespace
}  // namespace morvia
