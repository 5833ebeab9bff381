// The preview paints the interpreted ticket at the width it is given; it also writes a
// PNG of every ticket to look at (MORVIA_TEST_TMP/ticket-previews).
#include "features/tickets/domain/escpos_generator.h"
#include "features/tickets/presentation/ticket_preview.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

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
