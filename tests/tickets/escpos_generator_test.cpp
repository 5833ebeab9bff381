// The generator's operations, byte by byte.
#include "features/tickets/domain/escpos_generator.h"
#include "features/tickets/domain/escpos_interpreter.h"
#include "features/tickets/domain/ticket_text.h"

#include "ticket_fixtures.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using ticket_fixtures::B;
// Stops at the first zero byte, so commands with a zero parameter must be built with B.
QByteArray T(const char* latin1) { return QByteArray(latin1); }

// Moves the print position to dot 0. Each printed line in these tests starts with it.
const QByteArray kHome = B({0x1B, '$', 0, 0});
// Turns off the printer's two-byte character mode, in which accented Latin-1 bytes could be read
// as halves of other characters. It follows the style commands and comes right before the text.
const QByteArray kFsDot = B({0x1C, '.'});

// A new generator takes the printer to be at left, not bold and normal size, so it sends nothing
// for that style.
TEST(EscPosGenerator, TextLineInTheDefaultStyleSendsNoStyleCommand) {
  EscPosGenerator g;
  g.textLine(QStringLiteral("Hola"));
  EXPECT_EQ(g.bytes(), kHome + kFsDot + T("Hola\n"));
}

// The order is alignment, bold, font, size. Width 2 and height 3 give 0x10 + 0x02 = 0x12. Line B
// repeats the style and sends nothing. D goes back to the defaults but names no font, so font B
// stays on until E asks for font A.
TEST(EscPosGenerator, TextLineSendsOnlyTheStyleCommandsThatDifferInTheirOrder) {
  EscPosGenerator g;
  g.textLine(QStringLiteral("A"), {TicketAlign::center, true, TicketFont::b, 2, 3});
  g.textLine(QStringLiteral("B"), {TicketAlign::center, true, TicketFont::b, 2, 3});
  g.textLine(QStringLiteral("C"), {TicketAlign::right, true, std::nullopt, 2, 3});  // no font named: stays B
  g.textLine(QStringLiteral("D"));
  g.textLine(QStringLiteral("E"), {TicketAlign::left, false, TicketFont::a});
  const QByteArray expected =
      kHome + B({0x1B, 'a', '1', 0x1B, 'E', 1, 0x1B, 'M', 1, 0x1D, '!', 0x12}) + kFsDot + T("A\n") +  //
      kHome + kFsDot + T("B\n") +                                                                     //
      kHome + B({0x1B, 'a', '2'}) + kFsDot + T("C\n") +                                               //
      kHome + B({0x1B, 'a', '0', 0x1B, 'E', 0, 0x1D, '!', 0x00}) + kFsDot + T("D\n") +                //
      kHome + B({0x1B, 'M', 0}) + kFsDot + T("E\n");
  EXPECT_EQ(g.bytes(), expected);
}

TEST(EscPosGenerator, SizeByteIsHeightLessOnePlusSixteenTimesWidthLessOne) {
  // 1 x 1 is not among the cases because it is the starting size and would send no size command.
  // In the last one, width 9 becomes 8 and height 0 becomes 1, which gives 0x70.
  const struct {
    int width, height, byte;
  } cases[] = {{1, 2, 0x01}, {2, 1, 0x10}, {2, 2, 0x11}, {8, 8, 0x77}, {9, 0, 0x70}};  // out of range is clamped
  for (const auto& c : cases) {
    EscPosGenerator g;
    g.setStyle({TicketAlign::left, false, std::nullopt, c.width, c.height});
    EXPECT_EQ(g.bytes(), B({0x1D, '!', c.byte}) + kFsDot) << c.width << "x" << c.height;
  }
}

// Each call ends with FS . even when no style command was needed, and neither moves the position
// nor ends a line.
TEST(EscPosGenerator, SetStyleChangesTheStyleWithoutPrinting) {
  EscPosGenerator g;
  g.setStyle({TicketAlign::left, false, TicketFont::a});  // already the style: FS . alone
  g.setStyle({TicketAlign::center, true});
  EXPECT_EQ(g.bytes(), kFsDot + B({0x1B, 'a', '1', 0x1B, 'E', 1}) + kFsDot);
}

TEST(EscPosGenerator, RowPlacesLeftColumnsAtTheirStartAndRightColumnsFiveDotsBeforeTheirEnd) {
  EscPosGenerator g;
  // "$840" is four characters of 12 dots, so it starts at 571 - 48 = 523. That is 0x020B, sent low
  // byte first as 0x0B 0x02. The position goes out before the column's style, and one line feed
  // ends the whole row.
  g.row({{QStringLiteral("NETO"), 7, {}}, {QStringLiteral("$840"), 5, {TicketAlign::right}}});
  // 7 twelfths = 336 dots; the right column ends at 576 - 5 = 571, "$840" takes 48.
  EXPECT_EQ(g.bytes(), kHome + kFsDot + T("NETO") + B({0x1B, '$', 523 & 0xFF, 523 >> 8, 0x1B, 'a', '2'}) + kFsDot +
                           T("$840\n"));
}

TEST(EscPosGenerator, RowColumnsCarryTheirOwnStyleAndCenteredTextSitsInTheMiddle) {
  EscPosGenerator g;
  // The halved 259 dots lose their fraction, 129 and not 129.5, which gives 417. Both columns
  // share bold and size, so the second sends only its alignment.
  g.row({{QStringLiteral("TOTAL"), 6, {TicketAlign::left, true, std::nullopt, 1, 2}},
         {QStringLiteral("ab"), 6, {TicketAlign::center, true, std::nullopt, 1, 2}}});
  // Second column: 288 to 571, "ab" is 24 dots: 288 + (283 - 24) / 2 = 417.
  EXPECT_EQ(g.bytes(), kHome + B({0x1B, 'E', 1, 0x1D, '!', 0x01}) + kFsDot + T("TOTAL") +
                           B({0x1B, '$', 417 & 0xFF, 417 >> 8, 0x1B, 'a', '1'}) + kFsDot + T("ab\n"));
}

TEST(EscPosGenerator, RowTextTooLongForItsColumnGoesOnInTheSameColumn) {
  EscPosGenerator g;
  // A 7-twelfths column holds 27 characters at normal width, 13 at double width.
  const QString label = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
  // The five dots kept free count here too: (336 - 5) / 12 gives 27 characters and (336 - 5) / 24
  // gives 13. The label has 30, so "123" is left for a second line.
  g.row({{label, 7, {}}, {QStringLiteral("$1"), 5, {TicketAlign::right}}});
  const QByteArray right2 = B({0x1B, '$', (571 - 24) & 0xFF, (571 - 24) >> 8});
  // The right column has no text left on the second line, yet it still gets its position and
  // alignment. With a text width of 0 it starts at 571 itself.
  const QByteArray rightEmpty = B({0x1B, '$', 571 & 0xFF, 571 >> 8});
  EXPECT_EQ(g.bytes(), kHome + kFsDot + T("ABCDEFGHIJKLMNOPQRSTUVWXYZ0") + right2 + B({0x1B, 'a', '2'}) + kFsDot +
                           T("$1\n") + kHome + B({0x1B, 'a', '0'}) + kFsDot + T("123") + rightEmpty +
                           B({0x1B, 'a', '2'}) + kFsDot + T("\n"));

  EscPosGenerator wide;
  wide.row({{label, 7, {TicketAlign::left, false, std::nullopt, 2, 1}}});
  // Read back through the interpreter, since only the line breaks matter here: 13 + 13 + 4
  // characters.
  const TicketRender render = renderEscPos(wide.bytes());
  EXPECT_EQ(render.plainText(), QStringLiteral("ABCDEFGHIJKLM\nNOPQRSTUVWXYZ\n0123"));
}

TEST(EscPosGenerator, RuleIsFortyEightDashesInTheDefaultStyle) {
  EscPosGenerator g;
  g.setStyle(TicketStyle::centered(true));
  g.rule();
  // Skips the 8 bytes setStyle sent: three for alignment, three for bold and two for FS . The rule
  // must then undo both settings itself. 48 dashes of 12 dots fill the 576 dots of the paper.
  EXPECT_EQ(g.bytes().mid(8), kHome + B({0x1B, 'a', '0', 0x1B, 'E', 0}) + kFsDot + QByteArray(48, '-') + T("\n"));
}

TEST(EscPosGenerator, FeedAndCut) {
  EscPosGenerator g;
  g.feed(3);
  g.cut();
  // The five line feeds before the cut move the last printed line past the blade, which sits
  // beyond the print head.
  EXPECT_EQ(g.bytes(), B({0x1B, 'd', 3}) + QByteArray(5, '\n') + B({0x1D, 'V', '0'}));
}

TEST(EscPosGenerator, ImageIsCentredAndSetsADotWhereTheGreyIsBelow128) {
  QImage image(16, 2, QImage::Format_RGB888);
  image.fill(Qt::white);
  image.setPixel(0, 0, qRgb(127, 127, 127));   // dark enough
  image.setPixel(1, 0, qRgb(128, 128, 128));   // not
  image.setPixel(9, 0, qRgb(0, 0, 0));
  image.setPixel(15, 1, qRgb(255, 0, 0));      // luminance 76
  image.setPixel(14, 1, qRgb(0, 255, 0));      // luminance 149
  EscPosGenerator g;
  // Leaves bold on, so the image has to switch it off as well as centre itself.
  g.textLine(QStringLiteral("x"), TicketStyle::boldLeft());
  g.image(image);
  // The raster header gives the width in bytes, 2, and the height in rows, 2, low byte first. The
  // leftmost pixel is the highest bit: pixel 0 gives 0x80, pixel 9 gives 0x40 in the second byte,
  // and pixel 15 of the next row gives 0x01.
  const QByteArray expected = kHome + B({0x1B, 'E', 1}) + kFsDot + T("x\n") +  //
                              B({0x1B, 'a', '1', 0x1B, 'E', 0}) + kFsDot +        //
                              B({0x1D, 'v', '0', 0, 2, 0, 2, 0}) +                 //
                              B({0x80, 0x40, 0x00, 0x01});
  EXPECT_EQ(g.bytes(), expected);
}

TEST(EscPosGenerator, ImageThatIsNotAWholeNumberOfBytesWideAddsNothing) {
  EscPosGenerator g;
  g.image(QImage(12, 4, QImage::Format_RGB888));
  g.image(QImage());
  // Not even a style command may go out for a refused image.
  EXPECT_TRUE(g.bytes().isEmpty());
}

TEST(TicketText, LatinOneCharactersStayAndTheOthersBecomeTheirPlainFormOrAQuestionMark) {
  // The expected strings are split after some hex escapes because an escape takes in every hex
  // digit that follows: "\xD1and" would read the a as part of the number. The emoji is two UTF-16
  // units but gives a single question mark, and each control character becomes one space.
  const struct {
    QString in;
    QByteArray out;
  } cases[] = {
      {QStringLiteral("Ñandú ¿Qué? 5º"), QByteArray("\xD1" "and\xFA \xBFQu\xE9? 5\xBA")},
      {QStringLiteral("O’Higgins ‘x’ acute´"), QByteArray("O'Higgins 'x' acute'")},
      {QStringLiteral("«dice»"), QByteArray("\xAB" "dice\"")},
      {QStringLiteral("a\u00A0b • c"), QByteArray("a b . c")},
      {QStringLiteral("“Precio” — 10 € – ok…"), QByteArray("\"Precio\" - 10 ? - ok?")},
      {QStringLiteral("Łódź Dvořák Şişli"), QByteArray("?\xF3" "dz Dvor\xE1k Sisli")},
      {QStringLiteral("té 🍵 listo"), QByteArray("t\xE9 ? listo")},
      {QStringLiteral("a\x1B" "b\nc\td\x7F" "e"), QByteArray("a b c d e")},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeTicketText(c.in), c.out) << c.in.toStdString();
}

TEST(TicketText, TextLineOfATypedNameCannotCarryPrinterCommands) {
  EscPosGenerator g;
  // Unfiltered, these bytes would be GS V 0, a cut, and ESC p, the drawer pulse. With the control
  // bytes turned into spaces, the rest prints as ordinary letters.
  g.textLine(QStringLiteral("Jugo\x1D" "V0\x1B" "p"));
  const TicketRender render = renderEscPos(g.bytes());
  EXPECT_TRUE(render.cuts.isEmpty());
  EXPECT_EQ(render.plainText(), QStringLiteral("Jugo V0 p"));
}

TEST(TicketText, WrapFillsLinesGreedilyAndCutsLongWords) {
  // Empty text still gives one empty line, and a width of 0 turns wrapping off. A word that is too
  // long starts on a new line, and its tail shares a line with the next word: "ij c" fills exactly
  // 4.
  const struct {
    QString text;
    int width;
    QStringList lines;
  } cases[] = {
      {QStringLiteral("uno dos tres"), 7, {QStringLiteral("uno dos"), QStringLiteral("tres")}},
      {QStringLiteral("  a   b  "), 10, {QStringLiteral("a b")}},
      {QStringLiteral(""), 10, {QString()}},
      {QStringLiteral("ab abcdefghij c"), 4, {QStringLiteral("ab"), QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij c")}},
      {QStringLiteral("sin ancho"), 0, {QStringLiteral("sin ancho")}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapTicketText(c.text, c.width), c.lines) << c.text.toStdString();
}

}  // namespace
}  // namespace morvia
