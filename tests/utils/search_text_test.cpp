/*
 * Checks the text folding behind search: case and a fixed set of accents are removed, so a query
 * and a product's text can be compared in the same plain form. The tests go from single letters to
 * whole strings, then to the two users of that form, the splitting of a query into words and the
 * joining of a product's fields into one searchable line.
 */
#include "core/utils/search_text.h"

#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

TEST(FoldSearch, FoldsEveryLetterOfTheTableInBothCases) {
  struct Row {
    QString letters;
    QChar plain;
  };
  const Row table[] = {
      {u"áàâäãå"_qs, u'a'}, {u"éèêë"_qs, u'e'}, {u"íìîï"_qs, u'i'}, {u"óòôöõ"_qs, u'o'},
      {u"úùûü"_qs, u'u'},   {u"ñ"_qs, u'n'},    {u"ç"_qs, u'c'},
  };
  int count = 0;
  for (const Row& row : table) {
    // Going by QChar works because each table letter is a single precomposed code unit.
    for (QChar letter : row.letters) {
      SCOPED_TRACE(QString(letter).toStdString());
      EXPECT_EQ(foldSearch(QString(letter)), QString(row.plain));
      EXPECT_EQ(foldSearch(QString(letter).toUpper()), QString(row.plain));
      ++count;
    }
  }
  EXPECT_EQ(count, 25);  // the table itself, not the code: guards against a letter left out here
}

TEST(FoldSearch, ChangesNothingElse) {
  EXPECT_EQ(foldSearch(u"ÁRBOL Ñandú"_qs), QStringLiteral("arbol nandu"));
  EXPECT_EQ(foldSearch(u"Øre Œuvre"_qs), u"øre œuvre"_qs);
  EXPECT_EQ(foldSearch(u"  Café, ¡Ya!  "_qs), u"  cafe, ¡ya!  "_qs);
  EXPECT_EQ(foldSearch(u"Cafe\u0301"_qs), u"cafe\u0301"_qs);  // a combining accent is not a table letter
  EXPECT_EQ(foldSearch(u"Pan 🍞 Ñ"_qs), u"pan 🍞 n"_qs);        // a surrogate pair passes through
  EXPECT_EQ(foldSearch(QString()), QString());
}

TEST(FoldSearch, LatinOneTextFoldsAsTheFullUnicodeRulesDo) {
  // Every Latin-1 character alone and inside texts that leave Latin-1 part way, against
  // the general rule: Unicode lower case, then the table's letters to their plain one.
  auto general = [](const QString& text) {
    // The two strings run in parallel, so their order and length must match: "ñ" is at index 23,
    // where plain holds "n".
    const QString letters = u"áàâäãåéèêëíìîïóòôöõúùûüñç"_qs;
    const QString plain = QStringLiteral("aaaaaaeeeeiiiiooooouuuunc");
    // Lower-casing comes first, so the table needs no capitals. It can also lengthen the text ("İ"
    // becomes "i" plus a combining dot), so the loop walks the result, not the input.
    QString folded = text.toLower();
    for (QChar& c : folded) {
      const qsizetype at = letters.indexOf(c);
      if (at >= 0) c = plain[at];
    }
    return folded;
  };
  for (char16_t c = 1; c < 0x100; ++c) {
    const QString one(QChar{c});
    SCOPED_TRACE(static_cast<int>(c));
    EXPECT_EQ(foldSearch(one), general(one));
  }
  // "×" sits among the Latin-1 capitals, exactly 0x20 below "÷", yet must not turn into it. In the
  // last text "Á" must still fold after "Ā" has left Latin-1.
  const QString texts[] = {u"ÀÉÎÕÜ ÿ ß ×÷ µ"_qs, u"Ñandú ΣΊΣΥΦΟΣ Ñ"_qs, u"İstanbul Á"_qs, u"Þorn Ðað ĀÁ"_qs};
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(foldSearch(text), general(text));
  }
}

TEST(SearchWords, SplitsOnRunsOfWhiteSpace) {
  EXPECT_TRUE(searchWords(QString()).isEmpty());
  EXPECT_TRUE(searchWords(QStringLiteral(" \t\n ")).isEmpty());
  EXPECT_EQ(searchWords(QStringLiteral("   Leche  \t Entera   ")), (QStringList{"leche", "entera"}));
  // A no-break space separates words too, and repeated words are kept.
  EXPECT_EQ(searchWords(u"pan\u00a0Pan\npán"_qs), (QStringList{"pan", "pan", "pan"}));
  EXPECT_EQ(searchWords(QStringLiteral("uno")), QStringList{"uno"});
}

TEST(ProductSearchText, JoinsPresentPartsInOrder) {
  // The category is passed second but comes out last, after the barcode.
  EXPECT_EQ(productSearchText(u"Té Verde"_qs, u"Bebidas > Infusión"_qs,
                              {.brand = u"Ñuñoa"_qs, .sku = "TV-1", .barcode = "7801234"}),
            QStringLiteral("te verde nunoa tv-1 7801234 bebidas > infusion"));
  // An empty brand and an absent barcode add no extra space.
  EXPECT_EQ(productSearchText(u"Leche Entera"_qs, u"Lácteos"_qs, {.brand = "", .sku = "L1"}),
            QStringLiteral("leche entera l1 lacteos"));
  EXPECT_EQ(productSearchText(QStringLiteral("Pan")), QStringLiteral("pan"));
  EXPECT_EQ(productSearchText(QString(), QString(), {.barcode = "123"}), QStringLiteral("123"));
}

}  // namespace
}  // namespace morvia
