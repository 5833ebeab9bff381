// The images tickets carry: Code 128 read back with zxing-cpp, the heading bar and the
// timbre placed from a PNG.
#include "features/tickets/domain/ticket_images.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

#include <QtCore/QBuffer>

#include <ZXing/ReadBarcode.h>

#include <cstring>

namespace morvia {
namespace {

// Returns the decoded bytes, or a marker text when nothing valid is found, so a failed read shows
// up as a plain mismatch in the caller's comparison.
std::string readCode128(const QImage& image) {
  // The paper around the symbol gives it its quiet zone.
  QImage framed(image.width() + 80, image.height() + 40, QImage::Format_Grayscale8);
  framed.fill(255);
  const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
  // Rows are copied one at a time because QImage may pad its scan lines. The grey conversion above
  // makes a pixel one byte, so the width is also the byte count. The offsets leave 40 white
  // columns at each side and 20 white rows above and below.
  for (int y = 0; y < grey.height(); ++y)
    std::memcpy(framed.scanLine(y + 20) + 40, grey.constScanLine(y), static_cast<std::size_t>(grey.width()));
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::Code128);
  // The view only points at the pixels of `framed`, which has to outlive the read.
  const ZXing::ImageView view(framed.constBits(), framed.width(), framed.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(framed.bytesPerLine()));
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return "<ilegible>";
  const auto& bytes = result.bytes();
  return std::string(bytes.begin(), bytes.end());
}

bool dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

TEST(TicketImages, Code128ReadsBackAndItsDigitsAreCentredUnderTheBars) {
  for (const QString& value : {QStringLiteral("4821937465019283"), QStringLiteral("1000000000000001"), QStringLiteral("AB-12")}) {
    const QImage image = renderCode128(value);
    EXPECT_EQ(image.width(), 384);
    EXPECT_GT(image.height(), 82 + 10);
    // Only the 70 rows of bars are handed to the reader, without the printed digits below them.
    EXPECT_EQ(readCode128(image.copy(0, 0, 384, 70)), value.toStdString());
    // Bars fill the whole width from the first column and stop at row 70.
    EXPECT_TRUE(dark(image, 0, 0));
    EXPECT_TRUE(dark(image, 383, 69));
    bool barsBelow = false;
    // Row 75 lies in the white gap between the end of the bars and the text.
    for (int x = 0; x < 384; ++x) barsBelow = barsBelow || dark(image, x, 75);
    EXPECT_FALSE(barsBelow);
    // The text: its ink starts at y 82 or below, equally far from both edges.
    int left = 384, right = -1;
    for (int y = 82; y < image.height(); ++y) {
      for (int x = 0; x < 384; ++x) {
        if (!dark(image, x, y)) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    // Without this check a ticket with no text would pass as centred: left would stay 384 and 383
    // - right would be 384 too.
    ASSERT_GE(right, 0) << value.toStdString();
    EXPECT_NEAR(left, 383 - right, 3) << value.toStdString();
  }
}

TEST(TicketImages, RuleIsASolidBar) {
  const QImage rule = renderRule();
  EXPECT_EQ(rule.size(), QSize(576, 6));
  // ASSERT stops at the first wrong pixel instead of reporting up to 3456 of them.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 576; ++x) ASSERT_EQ(rule.pixel(x, y), qRgb(0, 0, 0));
}

QByteArray pngOf(const QImage& image) {
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The expected edges follow from the paper width: (576 - 200) / 2 = 188 is the first column and
// 387 the last, while rows 51 to 150 hold the image, so the height is 100 + 2 x 51 = 202. Each
// pair of checks looks at both sides of an edge and relies on the black frame of the sample.
TEST(TicketImages, TimbreIsCentredWithFiftyOneWhiteRowsAboveAndBelow) {
  const QImage timbre = timbreImageFromPng(ticket_fixtures::timbrePng(200, 100));
  EXPECT_EQ(timbre.size(), QSize(576, 202));
  EXPECT_TRUE(dark(timbre, 188, 51));
  EXPECT_FALSE(dark(timbre, 187, 51));
  EXPECT_FALSE(dark(timbre, 188, 50));
  EXPECT_TRUE(dark(timbre, 387, 150));
  EXPECT_FALSE(dark(timbre, 388, 150));
  EXPECT_FALSE(dark(timbre, 387, 151));

  // 568 is the widest timbre accepted, leaving 4 white columns at each side; 569 is refused in the
  // failure cases below.
  const QImage widest = timbreImageFromPng(ticket_fixtures::timbrePng(568, 10));
  EXPECT_TRUE(dark(widest, 4, 51));
  EXPECT_FALSE(dark(widest, 3, 51));
}

TEST(TicketImages, TimbreGreyIsTheFirstChannelOrTheLuminance) {
  QImage colour(3, 1, QImage::Format_RGB32);
  colour.setPixel(0, 0, qRgb(255, 0, 0));
  colour.setPixel(1, 0, qRgb(0, 255, 0));
  colour.setPixel(2, 0, qRgb(10, 20, 30));
  const QImage fromColour = timbreImageFromPng(pngOf(colour));
  // Three pixels start at column (576 - 3) / 2 = 286, rounded down. Pure red gives 255 x 0.299 =
  // 76.2 and pure green 255 x 0.587 = 149.7, so 149 also proves that the fraction is dropped and
  // not rounded.
  EXPECT_EQ(fromColour.pixel(286, 51), qRgb(76, 76, 76));
  EXPECT_EQ(fromColour.pixel(287, 51), qRgb(149, 149, 149));
  EXPECT_EQ(fromColour.pixel(288, 51), qRgb(18, 18, 18));  // 2.99 + 11.74 + 3.42, truncated

  QImage grey(2, 1, QImage::Format_Grayscale8);
  grey.setPixel(0, 0, qRgb(100, 100, 100));
  grey.setPixel(1, 0, qRgb(255, 255, 255));
  const QImage fromGrey = timbreImageFromPng(pngOf(grey));
  // Two pixels start at column 287. Values of a grey image come through unchanged.
  EXPECT_EQ(fromGrey.pixel(287, 51), qRgb(100, 100, 100));
  EXPECT_EQ(fromGrey.pixel(288, 51), qRgb(255, 255, 255));

  QImage transparent(1, 1, QImage::Format_ARGB32);
  transparent.setPixel(0, 0, qRgba(0, 0, 0, 0));  // transparent black stays black
  EXPECT_EQ(timbreImageFromPng(pngOf(transparent)).pixel(287, 51), qRgb(0, 0, 0));
}

// The 40-byte case keeps the PNG signature and the whole header but loses the pixel data, so a
// check of the signature alone would not catch it. The empty array has to give the same message as
// plain text.
TEST(TicketImages, TimbreThatIsNotAPngOrTooWideFailsWithItsReason) {
  const struct {
    QByteArray bytes;
    QString message;
  } cases[] = {
      {QByteArray("no soy un png"), QStringLiteral("el timbre no es un PNG válido")},
      {QByteArray(), QStringLiteral("el timbre no es un PNG válido")},
      {ticket_fixtures::timbrePng().left(40), QStringLiteral("el timbre no es un PNG válido")},
      {ticket_fixtures::timbrePng(569, 4), QStringLiteral("el timbre (569 px) no cabe en el ancho de impresión (576 px)")},
  };
  for (const auto& c : cases) {
    try {
      timbreImageFromPng(c.bytes);
      // Reached only when nothing was thrown; an exception of another type is not caught here and
      // fails the test by itself.
      ADD_FAILURE() << c.message.toStdString();
    } catch (const TimbreFormatException& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

}  // namespace
}  // namespace morvia
