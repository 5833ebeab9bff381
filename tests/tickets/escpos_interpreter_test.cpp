// The interpreter: positions, heights, the commands it skips, images and cuts, and
// streams that are cut short or made of noise.
#include "features/tickets/domain/escpos_interpreter.h"

#include "ticket_fixtures.h"

#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>

namespace morvia {
namespace {

using ticket_fixtures::B;

TEST(EscPosInterpreter, EmptyStreamGivesAnEmptyTicket) {
  const TicketRender r = renderEscPos({});
  EXPECT_EQ(r.width, 576);
  EXPECT_EQ(r.height, 0);
  EXPECT_TRUE(r.texts.isEmpty());
  EXPECT_TRUE(r.images.isEmpty());
  EXPECT_TRUE(r.cuts.isEmpty());
  EXPECT_EQ(r.plainText(), QString());
}

TEST(EscPosInterpreter, AlignmentPlacesWholeLines) {
  const struct {
    QByteArray bytes;
    double x;
  } cases[] = {
      {QByteArray("ABC\n"), 0},
      {B({0x1B, 'a', 1}) + "ABC\n", 270},    // floor((576 - 36) / 2)
      {B({0x1B, 'a', '1'}) + "ABC\n", 270},  // the digit works as well
      {B({0x1B, 'a', '2'}) + "ABC\n", 540},
      {B({0x1B, 'a', 3}) + "ABC\n", 540},
      {B({0x1B, 'a', 1}) + QByteArray(60, 'x') + "\n", 0},  // wider than the paper: not moved
  };
  for (const auto& c : cases) {
    const TicketRender r = renderEscPos(c.bytes);
    ASSERT_EQ(r.texts.size(), 1);
    EXPECT_EQ(r.texts[0].x, c.x) << c.bytes.toHex().toStdString();
    EXPECT_EQ(r.texts[0].y, 0);
    EXPECT_EQ(r.height, 30);
  }
}

TEST(EscPosInterpreter, AlignmentChangedInsideALineTakesEffectOnTheNextLine) {
  const TicketRender r = renderEscPos(QByteArray("AB") + B({0x1B, 'a', 1}) + "CD\nEF\n");
  ASSERT_EQ(r.texts.size(), 2);
  EXPECT_EQ(r.texts[0].x, 0);
  EXPECT_EQ(r.texts[0].text, QStringLiteral("ABCD"));  // ESC a leaves the run open
  EXPECT_EQ(r.texts[1].x, 276);
  EXPECT_EQ(r.texts[1].y, 30);
}

TEST(EscPosInterpreter, EmptyLinesAdvanceByTheCurrentCellHeight) {
  EXPECT_EQ(renderEscPos("A\n\n").height, 60);
  EXPECT_EQ(renderEscPos(QByteArray("A\n") + B({0x1D, '!', 0x11}) + "\n").height, 30 + 54);
  EXPECT_EQ(renderEscPos(QByteArray("A\n") + B({0x1B, 'M', 1}) + "\n").height, 30 + 23);
  // ESC d n: n lines of the current cell height.
  EXPECT_EQ(renderEscPos(B({0x1B, 'd', 3})).height, 90);
  EXPECT_EQ(renderEscPos(QByteArray("A") + B({0x1B, 'd', 1})).height, 30 + 30);  // ends the pending line first
}

TEST(EscPosInterpreter, RunsOfOneLineShareTheirBottomEdge) {
  const TicketRender r = renderEscPos(B({0x1D, '!', 0x11}) + "AB" + B({0x1D, '!', 0x00}) + "cd\nx\n");
  ASSERT_EQ(r.texts.size(), 3);
  EXPECT_EQ(r.texts[0].text, QStringLiteral("AB"));
  EXPECT_EQ(r.texts[0].y, 0);
  EXPECT_EQ(r.texts[0].widthMultiplier, 2);
  EXPECT_EQ(r.texts[0].heightMultiplier, 2);
  EXPECT_EQ(r.texts[1].text, QStringLiteral("cd"));
  EXPECT_EQ(r.texts[1].x, 48);
  EXPECT_EQ(r.texts[1].y, 24);
  EXPECT_EQ(r.texts[2].y, 54);  // line height 48 + 6
}

TEST(EscPosInterpreter, StyleCommandsSplitRunsAndPositionsMoveThePen) {
  const TicketRender r = renderEscPos(QByteArray("a") + B({0x1B, 'E', 1}) + "b" + B({0x1B, 'M', 1}) + "c" +
                                      B({0x1B, '$', 0x2C, 0x01}) + "d" + B({0x1B, '@'}) + "e\n");
  ASSERT_EQ(r.texts.size(), 5);
  EXPECT_FALSE(r.texts[0].bold);
  EXPECT_TRUE(r.texts[1].bold);
  EXPECT_EQ(r.texts[1].x, 12);
  EXPECT_TRUE(r.texts[2].small);
  EXPECT_EQ(r.texts[2].y, 24 - 17);
  EXPECT_EQ(r.texts[3].x, 300);
  EXPECT_FALSE(r.texts[4].bold);
  EXPECT_FALSE(r.texts[4].small);
  EXPECT_EQ(r.texts[4].x, 309);
  // Font B runs share the line's bottom edge, so they sit lower: a line of their own.
  EXPECT_EQ(r.plainText(), QStringLiteral("a b e\nc d"));
}

TEST(EscPosInterpreter, SkipsCommandsItDoesNotDrawWithTheirParameters) {
  // ESC ! 0x30 does not change the size; ESC t, ESC -, ESC 3 take one parameter, ESC p
  // three, ESC 2 none; FS takes one; CR and TAB are dropped.
  const QByteArray bytes = B({0x1B, '!', 0x30}) + "A" + B({0x1B, 't', 'Z', 0x1B, '-', 'Z', 0x1B, '3', 'Z'}) + "B" +
                           B({0x1B, 'p', 'Z', 'Z', 'Z', 0x1B, '2'}) + "C" + B({0x1C, 'Z', 0x0D, 0x09}) + "D" +
                           B({0x1D, 'B', 'Z'}) + "E\n";
  const TicketRender r = renderEscPos(bytes);
  ASSERT_EQ(r.texts.size(), 1);
  EXPECT_EQ(r.texts[0].text, QStringLiteral("ABCDE"));
  EXPECT_EQ(r.texts[0].widthMultiplier, 1);
  EXPECT_EQ(r.height, 30);
}

TEST(EscPosInterpreter, BytesAboveAsciiReadAsLatinOne) {
  EXPECT_EQ(renderEscPos("Caf\xE9 \xD1" "and\xFA").plainText(), QStringLiteral("Café Ñandú"));
}

TEST(EscPosInterpreter, CutsRecordTheirPlaceAndTakeTheirFeedByte) {
  const TicketRender r = renderEscPos(QByteArray("A") + B({0x1D, 'V', 0x42, 0x00}) + "B" + B({0x1D, 'V', '0'}) + "C");
  ASSERT_EQ(r.cuts.size(), 2);
  EXPECT_EQ(r.cuts[0], 30);
  EXPECT_EQ(r.cuts[1], 30 + 24 + 30);
  EXPECT_EQ(r.plainText(), QStringLiteral("A\nB\nC"));  // the 00 after 42 is not a character
  EXPECT_EQ(r.height, 30 + 24 + 30 + 24 + 30);
}

QByteArray raster(int widthBytes, int height, char fill = '\xFF') {
  return B({0x1D, 'v', '0', 0, widthBytes & 0xFF, widthBytes >> 8, height & 0xFF, height >> 8}) +
         QByteArray(qsizetype(widthBytes) * height, fill);
}

TEST(EscPosInterpreter, RasterFollowsTheCurrentAlignmentAndHasNoGap) {
  const struct {
    QByteArray prefix;
    int widthBytes;
    double x;
  } cases[] = {
      {{}, 48, 0},
      {B({0x1B, 'a', '1'}), 48, 96},
      {B({0x1B, 'a', '2'}), 48, 192},
      {B({0x1B, 'a', '1'}), 72, 0},
      {B({0x1B, 'a', '2'}), 80, 0},  // wider than the paper
  };
  for (const auto& c : cases) {
    const TicketRender r = renderEscPos(c.prefix + raster(c.widthBytes, 3) + "A\n");
    ASSERT_EQ(r.images.size(), 1);
    EXPECT_EQ(r.images[0].x, c.x) << c.widthBytes;
    EXPECT_EQ(r.images[0].width, 8 * c.widthBytes);
    EXPECT_EQ(r.images[0].height, 3);
    EXPECT_EQ(r.images[0].bits.size(), 3 * c.widthBytes);
    ASSERT_EQ(r.texts.size(), 1);
    EXPECT_EQ(r.texts[0].y, 3);
  }
}

TEST(EscPosInterpreter, RasterEndsThePendingLineFirst) {
  const TicketRender r = renderEscPos(QByteArray("AB") + raster(1, 2) + "C");
  ASSERT_EQ(r.images.size(), 1);
  EXPECT_EQ(r.images[0].y, 30);
  EXPECT_EQ(r.height, 30 + 2 + 30);
}

TEST(EscPosInterpreter, RasterThatOverrunsTheDataEndsTheTicket) {
  const QByteArray before = QByteArray("visible\n");
  const struct {
    QByteArray command;
  } cases[] = {
      {raster(2, 3).left(8 + 5)},                                    // one byte short at the end
      {B({0x1D, 'v', '0', 0, 0xFF, 0xFF, 0xFF, 0xFF}) + "hidden\n"},  // 4 GB declared
      {B({0x1D, 'v', '0', 0, 0, 0, 5, 0}) + "hidden\n"},              // no width
      {B({0x1D, 'v', '0', 0, 5, 0, 0, 0}) + "hidden\n"},              // no height
      {B({0x1D, 'v', '0', 0, 1}) + "more\n"},                         // "more" read as the size
  };
  for (const auto& c : cases) {
    const TicketRender r = renderEscPos(before + c.command);
    EXPECT_EQ(r.plainText(), QStringLiteral("visible")) << c.command.toHex().toStdString();
    EXPECT_TRUE(r.images.isEmpty());
    EXPECT_EQ(r.height, 30);
  }
}

TEST(EscPosInterpreter, MissingParameterBytesReadAsZero) {
  EXPECT_EQ(renderEscPos(QByteArray("A") + B({0x1B, 'd'})).height, 30);
  EXPECT_EQ(renderEscPos(QByteArray("A") + B({0x1D, 'V'})).cuts.size(), 1);
  const TicketRender r = renderEscPos(QByteArray("A") + B({0x1D, '!'}));
  ASSERT_EQ(r.texts.size(), 1);
  EXPECT_EQ(r.texts[0].widthMultiplier, 1);
}

TEST(EscPosInterpreter, PlainTextSortsByLineThenPosition) {
  TicketRender r;
  r.texts = {{300, 30, QStringLiteral("derecha")}, {0, 30, QStringLiteral("izquierda")}, {0, 0, QStringLiteral("arriba")}};
  EXPECT_EQ(r.plainText(), QStringLiteral("arriba\nizquierda derecha"));
}

// Random bytes, with a bias to command bytes so that every branch is reached, must
// never crash, read outside the stream or give an image whose bits do not match it.
TEST(EscPosInterpreter, RandomStreamsNeverCrash) {
  QRandomGenerator random(20261214);
  const char commands[] = {0x1B, 0x1D, 0x1C, 0x0A, 'v', 'V', '!', 'a', 'd', '$', 'E', 'M', '0', 0x00, 0x01, 0x42};
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes(static_cast<qsizetype>(random.bounded(1, 400)), '\0');
    for (char& b : bytes) {
      b = random.bounded(3) == 0 ? commands[random.bounded(int(sizeof commands))] : static_cast<char>(random.bounded(256));
    }
    const TicketRender r = renderEscPos(bytes);
    EXPECT_GE(r.height, 0);
    for (const TicketImage& image : r.images) {
      ASSERT_EQ(image.bits.size(), qsizetype(image.width / 8) * image.height);
      ASSERT_GT(image.width, 0);
    }
    for (const TicketText& t : r.texts) {
      ASSERT_FALSE(t.text.isEmpty());
      ASSERT_GE(t.widthMultiplier, 1);
      ASSERT_LE(t.heightMultiplier, 8);
    }
    for (int i = 1; i < r.cuts.size(); ++i) ASSERT_GT(r.cuts[i], r.cuts[i - 1]);
  }
}

}  // namespace
}  // namespace morvia
