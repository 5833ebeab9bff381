#include "timbre.h"

#include "document_xml.h"
#include "errors.h"
#include "latin1.h"
#include "xml_util.h"

#include <memory>

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>

#include <zint.h>

namespace taxsign {

namespace {

struct SymbolFree { void operator()(zint_symbol* s) const { ZBarcode_Delete(s); } };

bool moduleSet(const zint_symbol* s, int row, int col) {
  return ((s->encoded_data[row][col >> 3] >> (col & 7)) & 1) != 0;
}

}  // namespace

std::string tedBytes(const std::string& dteUtf8) {
  // Read as the UTF-8 it is now (whatever its declaration says) only to know it is XML.
  XmlDoc doc = parseXmlSafely(dteUtf8, "UTF-8", "El documento (dte_xml)");
  if (findElement(xmlDocGetRootElement(doc.get()), "TED") == nullptr) fail("El documento no tiene timbre (TED)");
  return extractElement(toLatin1(dteUtf8, "dte_xml"), "TED");
}

QImage drawPdf417(const std::string& bytes, int columns, int modulePxX, int modulePxY) {
  std::unique_ptr<zint_symbol, SymbolFree> symbol(ZBarcode_Create());
  if (!symbol) fail("No se pudo preparar el código PDF417");
  symbol->symbology = BARCODE_PDF417;
  symbol->option_1 = 5;  // error correction level
  symbol->option_2 = columns;
  symbol->input_mode = DATA_MODE;  // the bytes as they are, no character set conversion
  const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()));
  if (rc >= ZINT_ERROR) fail(std::string("No se pudo generar el código PDF417: ") + symbol->errtxt);

  const int width = symbol->width * modulePxX;
  const int height = symbol->rows * modulePxY;
  QImage image(width, height, QImage::Format_Grayscale8);
  image.fill(255);
  for (int row = 0; row < symbol->rows; ++row) {
    for (int y = 0; y < modulePxY; ++y) {
      uchar* line = image.scanLine(row * modulePxY + y);
      for (int col = 0; col < symbol->width; ++col) {
        if (!moduleSet(symbol.get(), row, col)) continue;
        for (int x = 0; x < modulePxX; ++x) line[col * modulePxX + x] = 0;
      }
    }
  }
  return image;
}

std::string pngBytes(const QImage& image) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  // One bit per pixel: the symbol is pure black and white, and the PNG is 8 times smaller to pack.
  const QImage mono = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  if (!mono.save(&buffer, "PNG")) fail("No se pudo escribir la imagen PNG del timbre");
  return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

}  // namespace taxsign
