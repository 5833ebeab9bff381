/*
 * Produces the rasters that a ticket embeds, each call returning a fresh RGB888 image sized from
 * TicketImageSizes. The barcode is sampled column by column from the matrix that zint encodes, and
 * QPainter then sets the text under it. The timbre takes another path: its PNG bytes are checked,
 * decoded and reduced to grey, then written straight into the rows of a paper-wide image.
 */
#include "features/tickets/domain/ticket_images.h"

#include <QtCore/QBuffer>
#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>

#include <zint.h>

#include <cmath>
#include <memory>

namespace morvia {

namespace {

struct SymbolFree {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// Modules are packed eight to a byte from the lowest bit up, so column 10 is bit 2 of byte 1.
bool moduleSet(const zint_symbol* s, int row, int col) { return ((s->encoded_data[row][col >> 3] >> (col & 7)) & 1) != 0; }

QFont code128Font() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(TicketImageSizes::kCode128FontPixels);
  return font;
}

QImage whiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  image.fill(Qt::white);
  return image;
}

}  // namespace

QImage renderCode128(const QString& value) {
  const QFont font = code128Font();
  const QFontMetrics metrics(font);
  constexpr int width = TicketImageSizes::kCode128Width;
  QImage image = whiteImage(width, TicketImageSizes::kCode128TextTop + metrics.height());

  std::unique_ptr<zint_symbol, SymbolFree> symbol(ZBarcode_Create());
  symbol->symbology = BARCODE_CODE128;
  symbol->show_hrt = 0;
  const QByteArray data = value.toLatin1();
  // zint numbers its warnings below ZINT_ERROR, and with those there is still a symbol to draw.
  const bool encoded = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                                 static_cast<int>(data.size())) < ZINT_ERROR;
  if (encoded && symbol->width > 0) {
    const int modules = symbol->width;
    for (int x = 0; x < width; ++x) {
      // Maps a dot to the module under it: with 101 modules, dot 383 gives 383 * 101 / 384 = 100,
      // the last one, so the index stays inside the symbol.
      const int module = static_cast<int>(static_cast<int64_t>(x) * modules / width);
      if (!moduleSet(symbol.get(), 0, module)) continue;
      for (int y = 0; y < TicketImageSizes::kCode128BarHeight; ++y) image.setPixel(x, y, qRgb(0, 0, 0));
    }
  }

  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const int textWidth = metrics.horizontalAdvance(value);
  // Text wider than the image gives a negative left and is clipped on both sides.
  const int left = static_cast<int>(std::lround((width - textWidth) / 2.0));
  painter.drawText(left, TicketImageSizes::kCode128TextTop + metrics.ascent(), value);
  painter.end();
  return image;
}

QImage renderRule() {
  QImage image(TicketImageSizes::kPaperDots, TicketImageSizes::kRuleHeight, QImage::Format_RGB888);
  image.fill(Qt::black);
  return image;
}

QImage timbreImageFromPng(const QByteArray& png) {
  QBuffer buffer;
  buffer.setData(png);
  QImageReader reader(&buffer, "png");
  reader.setAutoTransform(false);
  QImage decoded;
  // The reader may by default detect formats other than the one named, so the signature test is
  // what limits the input to PNG.
  if (!png.startsWith("\x89PNG\r\n\x1a\n") || !reader.read(&decoded) || decoded.isNull())
    throw TimbreFormatException(QStringLiteral("el timbre no es un PNG válido"));
  const int w = decoded.width();
  const int h = decoded.height();
  constexpr int paper = TicketImageSizes::kPaperDots;
  if (w + 8 > paper) {
    throw TimbreFormatException(QStringLiteral("el timbre (%1 px) no cabe en el ancho de impresión (%2 px)").arg(w).arg(paper));
  }
  QImage image = whiteImage(paper, h + 2 * TicketImageSizes::kTimbreMargin);
  // A grey PNG gives its grey level as it is; a colour one its luminance, truncated
  // (computed in integers: exact, where 0.299 r + 0.587 g + 0.114 b in floating point
  // turns some grey levels into the one below). Transparency is ignored: the stored
  // colour counts.
  const bool grey = decoded.allGray();
  const QImage source = decoded.convertToFormat(QImage::Format_ARGB32);
  const int left = (paper - w) / 2;
  for (int y = 0; y < h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    // Rows hold three bytes per pixel; for the widest PNG accepted, 568 dots, left is 4 and the
    // copy starts at byte 12.
    uchar* out = image.scanLine(y + TicketImageSizes::kTimbreMargin) + 3 * left;
    for (int x = 0; x < w; ++x) {
      const QRgb p = line[x];
      // The weights add up to 1000, so v stays within 0 to 255: pure red gives 299 * 255 / 1000 =
      // 76.
      const int v = grey ? qRed(p) : (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p)) / 1000;
      out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = static_cast<uchar>(v);
    }
  }
  return image;
}

}  // namespace morvia
