// The timbre's PDF417 carries exactly the TED bytes and fits the 80 mm ticket; the factura
// PDF holds a tributary copy and, when asked, a cedible one.
#include <gtest/gtest.h>

#include "taxsign_checks.h"
#include "taxsign_library.h"
#include "taxsign_material.h"

#include <cstring>

#include <QtCore/QByteArray>
#include <QtCore/QRegularExpression>
#include <QtGui/QImage>

#include <ZXing/ReadBarcode.h>

using namespace taxsign_test;

namespace {

// The request's own key picks the signer: one that contains "boleta" goes to firmarBoleta, and one
// without it goes to firmarFactura. A refused signing throws with the full answer, so a test stops
// there and not later on an empty document.
std::string signedXml(const Json& request) {
  const auto& lib = TaxsignLibrary::instance();
  const Json answer = lib.call(request.contains("boleta") ? lib.firmarBoleta : lib.firmarFactura, request);
  if (!answer.value("ok", false)) throw std::runtime_error(answer.dump());
  return answer["dte_xml"].get<std::string>();
}

// The module size stays at 2 by 6 px, which the width and height checks below rely on. The answer
// comes back unchecked, so callers test "ok" themselves.
Json timbre(const std::string& xml, int columns = 12) {
  return TaxsignLibrary::instance().call(TaxsignLibrary::instance().generarTimbre,
                                         Json{{"dte_xml", xml}, {"columns", columns}, {"module_px_x", 2}, {"module_px_y", 6}});
}

// Decodes the PNG's PDF417 with zxing-cpp, after adding the quiet zone the paper gives.
std::string decode(const QImage& png) {
  // The 40 extra pixels give a 20 px white margin on each side.
  QImage framed(png.width() + 40, png.height() + 40, QImage::Format_Grayscale8);
  framed.fill(255);
  const QImage gray = png.convertToFormat(QImage::Format_Grayscale8);
  for (int y = 0; y < gray.height(); ++y) {
    // Rows are copied one at a time because QImage pads each scan line to a multiple of four
    // bytes. A 546 px grey row takes 548 bytes, while the 586 px framed row takes 588, so one
    // block copy would skew the picture.
    std::memcpy(framed.scanLine(y + 20) + 20, gray.constScanLine(y), static_cast<std::size_t>(gray.width()));
  }
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::PDF417);
  const ZXing::ImageView view(framed.constBits(), framed.width(), framed.height(), ZXing::ImageFormat::Lum,
                              static_cast<int>(framed.bytesPerLine()));
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  // This text can never equal a TED, so an unreadable barcode shows up as a plain mismatch in the
  // caller's comparison.
  if (!result.isValid()) return "<no se pudo leer>";
  // Raw bytes are compared instead of decoded text, so no character set conversion can hide a
  // wrong byte.
  const auto& bytes = result.bytes();
  return std::string(bytes.begin(), bytes.end());
}

// The image stays null when the bytes are not a readable PNG.
QImage pngOf(const Json& answer) {
  const std::string png = fromBase64(answer["png_b64"].get<std::string>());
  QImage image;
  image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
  return image;
}

// Counts page objects by their /Type entry. The lookahead leaves out /Pages, the tree node above
// them, and Latin-1 maps each byte to one character, so binary streams cannot upset the
// conversion.
int pageCount(const std::string& pdf) {
  return static_cast<int>(QString::fromLatin1(QByteArray::fromStdString(pdf))
                              .count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

}  // namespace

TEST(Timbre, PngDecodesToExactlyTheTedBytes) {
  for (const Json& request : {boletaRequest(39, 3), facturaRequest(61, 4)}) {
    const std::string xml = signedXml(request);
    const Json answer = timbre(xml);
    ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
    const QImage png = pngOf(answer);
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), answer["width"].get<int>());
    EXPECT_EQ(png.height(), answer["height"].get<int>());
    // 12 data columns: 17 x 12 + 69 modules of 2 px; rows of 6 px.
    EXPECT_EQ(png.width(), 546);
    EXPECT_EQ(png.height() % 6, 0);

    // The XML travels as UTF-8 inside JSON, but the barcode holds Latin-1, so the text is
    // converted before the element is cut out.
    const std::string ted = element(utf8ToLatin1(xml), "TED");
    ASSERT_EQ(ted.rfind("<TED version=\"1.0\"><DD>", 0), 0u);
    EXPECT_EQ(decode(png), ted);
  }
}

TEST(Timbre, LongestRealisticTedFitsTheTicket) {
  Json req = facturaRequest(33, 99999999);
  // The default CAF covers folios 1 to 500, so this request needs one whose range reaches
  // 99999999.
  req["caf_b64"] = base64(makeCaf({.tipoDte = 33, .desde = 99999000, .hasta = 99999999}).bytes);
  req["factura"]["receptor"]["razon_social"] = std::string(100, 'W');
  // Ñ takes two bytes in UTF-8 but one in Latin-1, so this name is 80 bytes long after conversion.
  req["factura"]["detalle"][0]["nombre"] = "Ñ" + std::string(79, 'M');
  req["factura"]["detalle"][0]["precio"] = 99999999;
  // 999 x 99999999 gives 99899999001, an amount of eleven digits.
  req["factura"]["detalle"][0]["cantidad"] = 999;
  const std::string xml = signedXml(req);
  const std::string ted = element(utf8ToLatin1(xml), "TED");
  // Guards the test itself: if the long fields stopped reaching the TED, the width check below
  // would prove little.
  EXPECT_GT(ted.size(), 800u);

  const Json answer = timbre(xml);
  ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
  const QImage png = pngOf(answer);
  // Twelve columns give 546 px. A thirteenth would give (17 x 13 + 69) x 2 = 580 and break this
  // limit.
  EXPECT_LE(png.width(), 568);
  EXPECT_EQ(decode(png), ted);
  ::testing::Test::RecordProperty("ted_bytes", static_cast<int>(ted.size()));
  ::testing::Test::RecordProperty("png_height", png.height());
}

TEST(Timbre, RefusesWhatIsNotASignedDocument) {
  const auto& lib = TaxsignLibrary::instance();
  const struct {
    Json request;
    const char* expected;
  } cases[] = {
      {Json{{"dte_xml", "<DTE><Documento/></DTE>"}, {"columns", 12}, {"module_px_x", 2}, {"module_px_y", 6}}, "no tiene timbre"},
      {Json{{"dte_xml", "<DTE"}, {"columns", 12}, {"module_px_x", 2}, {"module_px_y", 6}}, "no es un XML válido"},
      {Json{{"dte_xml", "<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>"}, {"columns", 12}}, "DOCTYPE"},
      {Json{{"dte_xml", "<x/>"}, {"columns", 0}}, "columns debe estar entre 1 y 30"},
      {Json{{"columns", 12}}, "falta \"dte_xml\""},
  };
  for (const auto& c : cases) {
    // Calls the library directly because timbre() fills in every field, and some of these cases
    // need one left out.
    const Json answer = lib.call(lib.generarTimbre, c.request);
    // The default of true makes an answer without "ok" fail here too.
    EXPECT_EQ(answer.value("ok", true), false);
    EXPECT_NE(answer.value("error", "").find(c.expected), std::string::npos) << answer.dump();
  }
}

TEST(FacturaPdf, TributaryAndCedibleCopies) {
  const auto& lib = TaxsignLibrary::instance();
  const std::string xml = signedXml(facturaRequest(61, 8));

  const Json both = lib.call(lib.imprimirFactura, Json{{"dte_xml", xml}, {"sucursal_sii", "Santiago Oriente"},
                                                       {"incluir_tributario", true}, {"incluir_cedible", true}});
  ASSERT_TRUE(both.value("ok", false)) << both.dump();
  const std::string pdf = fromBase64(both["pdf_b64"].get<std::string>());
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_EQ(pageCount(pdf), 2);

  // This call also leaves out sucursal_sii, so printing must work without it.
  const Json one = lib.call(lib.imprimirFactura, Json{{"dte_xml", xml}, {"incluir_tributario", true}, {"incluir_cedible", false}});
  ASSERT_TRUE(one.value("ok", false)) << one.dump();
  EXPECT_EQ(pageCount(fromBase64(one["pdf_b64"].get<std::string>())), 1);

  // With both copies turned off the library must answer with an error, not with an empty PDF.
  const Json none = lib.call(lib.imprimirFactura, Json{{"dte_xml", xml}, {"incluir_tributario", false}, {"incluir_cedible", false}});
  EXPECT_EQ(none.value("ok", true), false);
  EXPECT_NE(none.value("error", "").find("ninguna copia"), std::string::npos);
}

TEST(FacturaPdf, ManyLinesContinueOnFurtherPages) {
  Json req = facturaRequest(33, 9);
  Json lines = Json::array();
  for (int i = 0; i < 60; ++i) {
    lines.push_back(Json{{"nombre", "Producto de ferretería número " + std::to_string(i + 1)}, {"cantidad", 1}, {"precio", 1000 + i}});
  }
  req["factura"]["detalle"] = lines;
  const auto& lib = TaxsignLibrary::instance();
  const Json answer = lib.call(lib.imprimirFactura, Json{{"dte_xml", signedXml(req)}, {"incluir_tributario", true}, {"incluir_cedible", true}});
  ASSERT_TRUE(answer.value("ok", false)) << answer.dump();
  const int pages = pageCount(fromBase64(answer["pdf_b64"].get<std::string>()));
  // Both copies are asked for, so four pages means that sixty lines took at least two pages in
  // each.
  EXPECT_GE(pages, 4);
  // The two copies hold the same lines and should break alike. If one ran to a page more than the
  // other, as in 2 + 3, the total would be odd.
  EXPECT_EQ(pages % 2, 0);
}
