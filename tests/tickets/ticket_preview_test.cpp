// The preview paints the interpreted ticket at the width it is given; it also writes a
// PNG of every ticket to look at (MORVIA_TEST_TMP/ticket-previews).
#include "features/tickets/domain/escpos_generator.h"
#include "features/tickets/domain/ticket_images.h"
#include "features/tickets/presentation/ticket_preview.h"
#include "ticket_fixtures.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>
#include <zint.h>

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

namespace morvia {
namespace {

using namespace ticket_fixtures;

QString shotsFolder() {
  const QString base = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath());
  const QString folder = base + QStringLiteral("/ticket-previews");
  QDir().mkpath(folder);
  return folder;
}

// Shows the preview at `width`, waits for its images and grabs it.
QImage shoot(TicketPreview& preview, int width) {
  preview.resize(width, preview.heightForWidth(width));
  preview.show();
  if (!preview.imagesReady()) {
    QSignalSpy decoded(&preview, &TicketPreview::imagesDecoded);
    EXPECT_TRUE(decoded.wait(5000));
  }
  return preview.grab().toImage();
}

bool darkOnPreview(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 100; }

TEST(TicketPreview, EmptyTicketIsOnlyItsMargins) {
  TicketPreview preview;
  preview.setBytes({});
  EXPECT_EQ(preview.heightForWidth(640), 64);
  EXPECT_EQ(preview.heightForWidth(320), 32);
  EXPECT_TRUE(preview.imagesReady());
}

TEST(TicketPreview, PaintsTextImagesAndCutsWhereTheRenderPutsThem) {
  EscPosGenerator g;
  g.textLine(QStringLiteral("MMMM"));
  QImage block(64, 16, QImage::Format_RGB888);
  block.fill(Qt::black);
  g.image(block);
  g.cut();
  TicketPreview preview;
  preview.setBytes(g.bytes());
  EXPECT_FALSE(preview.imagesReady());  // decoded in the background
  EXPECT_EQ(preview.accessibleName(), QStringLiteral("MMMM"));
  const QImage shot = shoot(preview, 640);  // one pixel per dot
  ASSERT_TRUE(preview.imagesReady());
  EXPECT_EQ(shot.height(), int(30 + 16 + 5 * 30 + 24 + 64));
  // The image: 64 dots centred, below the first line.
  EXPECT_TRUE(darkOnPreview(shot, 32 + 256 + 1, 32 + 31));
  EXPECT_TRUE(darkOnPreview(shot, 32 + 256 + 62, 32 + 44));
  EXPECT_FALSE(darkOnPreview(shot, 32 + 250, 32 + 38));
  // The text covers its four cells of 12 dots and no more.
  int inkLeft = 640, inkRight = -1;
  for (int y = 32; y < 32 + 24; ++y)
    for (int x = 0; x < 640; ++x)
      if (darkOnPreview(shot, x, y)) inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
  EXPECT_GE(inkLeft, 32);
  EXPECT_LE(inkRight, 32 + 48);
  EXPECT_GT(inkRight, 32 + 36);
  // Replacing the bytes paints the new ticket.
  preview.setBytes(QByteArray("otro\n"));
  EXPECT_TRUE(preview.imagesReady());
  EXPECT_EQ(preview.heightForWidth(640), 30 + 64);
}

// A timbre as the signer draws it: PDF417 of the bytes, level 5, 12 columns, modules of
// 2 x 6 dots, as a PNG.
QByteArray pdf417Png(const QByteArray& bytes) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = BARCODE_PDF417;
  symbol->option_1 = 5;
  symbol->option_2 = 12;
  symbol->input_mode = DATA_MODE;
  EXPECT_LT(ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())),
            ZINT_ERROR);
  QImage image(symbol->width * 2, symbol->rows * 6, QImage::Format_Grayscale8);
  image.fill(255);
  for (int row = 0; row < symbol->rows; ++row)
    for (int col = 0; col < symbol->width; ++col)
      if ((symbol->encoded_data[row][col >> 3] >> (col & 7)) & 1)
        for (int y = 0; y < 6; ++y) image.scanLine(row * 6 + y)[col * 2] = image.scanLine(row * 6 + y)[col * 2 + 1] = 0;
  ZBarcode_Delete(symbol);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The code zxing reads in each image of the preview's picture, as "format: text"
// ("?" where it reads none). Each image is cut out with the white paper around it.
QStringList codesIn(const TicketPreview& preview, const QImage& picture) {
  const double scale = picture.width() / 640.0;  // 576 dots of paper and 32 of margin each side
  QStringList out;
  for (const TicketImage& image : preview.render().images) {
    const QRect area = QRectF((32 + image.x) * scale, (32 + image.y) * scale, image.width * scale, image.height * scale)
                           .toAlignedRect()
                           .adjusted(-30, -20, 30, 20)
                           .intersected(picture.rect());
    const QImage grey = picture.copy(area).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::Code128);
    hints.setTryHarder(true);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    const ZXing::Result r = ZXing::ReadBarcode(view, hints);
    if (!r.isValid()) {
      out << QStringLiteral("?");
      continue;
    }
    const auto& bytes = r.bytes();
    out << QString::fromLatin1(ZXing::ToString(r.format())) + QStringLiteral(": ") +
               QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  }
  return out;
}

// The timbre and the internal control code read back from the preview as from the paper,
// at the width of the post-sale dialog (about 392 pixels for 640 dots) and others.
TEST(TicketPreview, TheTimbreAndTheControlCodeReadBackFromTheScreen) {
  // About the size of a real TED: the timbre of a boleta with a long first item.
  QByteArray ted = "<TED version=\"1.0\"><DD><RE>76123456-7</RE><TD>39</TD><F>1234</F><FE>2024-08-22</FE>"
                   "<RR>66666666-6</RR><RSR>Consumidor final</RSR><MNT>12600</MNT><IT1>Leche entera 1 L</IT1>"
                   "<CAF version=\"1.0\"><DA><RE>76123456-7</RE><RS>ALMACEN DON PEPE SPA</RS><TD>39</TD>"
                   "<RNG><D>1</D><H>1000</H></RNG><FA>2024-08-01</FA><RSAPK><M>";
  ted += QByteArray(86, 'M') + "</M><E>Aw==</E></RSAPK><IDK>100</IDK></DA><FRMA algoritmo=\"SHA1withRSA\">" +
         QByteArray(86, 'F') + "</FRMA></CAF><TSTED>2024-08-22T14:05:00</TSTED></DD><FRMT algoritmo=\"SHA1withRSA\">" +
         QByteArray(88, 'T') + "</FRMT></TED>";
  ASSERT_GT(ted.size(), 700);
  auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
  BoletaTicketInput in = stampedBoleta();
  in.timbre = timbreImageFromPng(pdf417Png(ted));
  in.internalCode = 4821937465019283;
  TicketPreview preview;
  preview.setBytes(BoletaTicketBuilder(clock).build(in));
  for (const int width : {360, 392, 480, 640, 720}) {
    const QImage shot = shoot(preview, width);
    shot.save(shotsFolder() + QStringLiteral("/timbre-read-back-%1.png").arg(width));
    const QStringList codes = codesIn(preview, shot);
    EXPECT_TRUE(codes.contains(QStringLiteral("PDF417: ") + QString::fromLatin1(ted))) << width << " px: "
                                                                                        << codes.join(" | ").left(300).toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("Code128: 4821937465019283"))) << width << " px";
  }
}

struct Shot {
  const char* name;
  QByteArray bytes;
};

TEST(TicketPreview, ShotsOfEveryTicket) {
  auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
  BoletaTicketBuilder boleta(clock);
  FacturaTicketBuilder factura(clock);
  BoletaTicketInput manual = stampedBoleta();
  manual.timbre.reset();
  manual.manual = true;
  BoletaTicketInput receipt = stampedBoleta();
  receipt.folio.reset();
  FacturaTicketInput pending = stampedFactura();
  pending.timbre.reset();
  const Shot shots[] = {
      {"boleta-stamped", boleta.build(stampedBoleta())},
      {"boleta-manual", boleta.build(manual)},
      {"boleta-non-fiscal", boleta.build(receipt)},
      {"factura-stamped", factura.build(stampedFactura())},
      {"factura-pending", factura.build(pending)},
      {"cash-count", CashArqueoTicketBuilder().build(closedSession())},
  };
  const QString folder = shotsFolder();
  for (const Shot& s : shots) {
    TicketPreview preview;
    preview.setBytes(s.bytes);
    for (const int width : {420, 640}) {
      const QImage shot = shoot(preview, width);
      EXPECT_EQ(shot.height(), preview.heightForWidth(width));
      ASSERT_TRUE(shot.save(folder + QStringLiteral("/%1-%2.png").arg(QLatin1String(s.name)).arg(width)));
    }
  }
}

}  // namespace
}  // namespace morvia
