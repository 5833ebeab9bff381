// Every document type signs, and what it signs holds up under the standard tools: xmlsec1
// for the XML signature, OpenSSL for the timbre's FRMT.
#include <gtest/gtest.h>

#include "taxsign_checks.h"
#include "taxsign_library.h"
#include "taxsign_material.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>

#include <dlfcn.h>

using namespace taxsign_test;

namespace {

// Signs documents through the built library and checks the resulting bytes: their layout, amounts,
// text and both signatures. A test builds a request, signRequest picks the entry point and
// converts the answer's UTF-8 text to Latin-1, and the checks then run on those bytes, since
// signatures cover bytes and not characters. xmlsec1 judges the XML signature, and verifyFrmt
// judges the timbre with the public key of the CAF. The last test looks at the library's exported
// symbols instead.
struct Signed {
  Json answer;
  std::string bytes;  // the document as ISO-8859-1 bytes, as its declaration says
};

// When the signer refuses, bytes stays empty, so callers assert ok first and fail with the
// answer's own text.
Signed signRequest(const Json& request) {
  const auto& lib = TaxsignLibrary::instance();
  const bool boleta = request.contains("boleta");
  Signed s;
  s.answer = lib.call(boleta ? lib.firmarBoleta : lib.firmarFactura, request);
  if (s.answer.value("ok", false)) s.bytes = utf8ToLatin1(s.answer["dte_xml"].get<std::string>());
  return s;
}

// Changes one byte inside the first element `name` of the document.
std::string withOneByteChanged(std::string doc, const std::string& name) {
  // Looks for the bare tag, so the element has to be present and without attributes. The 2 stands
  // for the angle brackets, which puts pos on the first byte of the content. MntTotal 7872 becomes
  // X872, and content that starts with X gets Y, so the byte is sure to change.
  const auto at = doc.find("<" + name + ">");
  const auto pos = at + name.size() + 2;
  doc[pos] = doc[pos] == 'X' ? 'Y' : 'X';
  return doc;
}

// Goes character by character, so the ampersands it adds aren't escaped again. Quotes stay as they
// are, because the signer writes them raw in element text, as in the name Clavos 2".
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}

struct TypeCase {
  int tipoDte;
  bool rc2;
};

class EveryType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(EveryType, SignsAndStandardToolsAgree) {
  const TypeCase c = GetParam();
  const bool boleta = c.tipoDte == 39 || c.tipoDte == 41;
  const Json request = boleta ? boletaRequest(c.tipoDte, 42, 3, c.rc2) : facturaRequest(c.tipoDte, 42, c.rc2);
  const Signed s = signRequest(request);
  ASSERT_TRUE(s.answer.value("ok", false)) << s.answer.dump();
  ASSERT_FALSE(s.answer.contains("error"));

  // The document's frame and its ID.
  EXPECT_EQ(s.bytes.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u);
  EXPECT_NE(s.bytes.find("<DTE xmlns=\"http://www.sii.cl/SiiDte\" version=\"1.0\"><Documento ID=\"T" +
                         std::to_string(c.tipoDte) + "F42\">"),
            std::string::npos);
  EXPECT_EQ(tagText(s.bytes, "TipoDTE"), std::to_string(c.tipoDte));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                  .match(QString::fromStdString(tagText(s.bytes, "TmstFirma")))
                  .hasMatch());

  // The real verifier accepts it, and refuses it after one byte changes, wherever it is.
  const VerifyOutcome good = xmlsecVerify(s.bytes);
  EXPECT_TRUE(good.ok) << good.output;
  // One element from the lines, one from the totals and one from the timbre: the signature has to
  // cover all three places.
  for (const char* name : {"NmbItem", "MntTotal", "RSR"}) {
    EXPECT_FALSE(xmlsecVerify(withOneByteChanged(s.bytes, name)).ok) << name;
  }

  // FRMT is the CAF key's signature over DD exactly as written, and only over that.
  const CafFile caf = makeCaf({.tipoDte = c.tipoDte});
  const std::string dd = element(s.bytes, "DD");
  const std::string frmt = tagText(s.bytes, "FRMT");
  EXPECT_EQ(dd.find_first_of("\n\t"), std::string::npos) << "DD must be written flat";
  // makeCaf reuses one key per document type for the whole process, so this modulus matches the
  // CAF that the request builder embedded separately.
  EXPECT_TRUE(verifyFrmt(dd, frmt, caf.modulus, caf.exponent));
  EXPECT_FALSE(verifyFrmt(withOneByteChanged(dd, "MNT"), frmt, caf.modulus, caf.exponent));

  // The CAF rides inside DD with its own bytes (Latin-1 Ñ and Ú), only the layout flattened.
  EXPECT_NE(dd.find("<RS>COMERCIAL \xD1" "AND\xDA LIMITADA</RS>"), std::string::npos);
  // makeCaf puts a line break and spaces before DA and RE, so this text matches just when the
  // signer has removed them.
  EXPECT_NE(dd.find("<CAF version=\"1.0\"><DA><RE>" + kRutEmisor + "</RE>"), std::string::npos);
  EXPECT_EQ(tagText(dd, "MNT"), tagText(s.bytes, "MntTotal"));
  // boletaRequest leaves the receiver's RUT blank, and the signer writes 66666666-6 for it. A
  // factura keeps the RUT it was given.
  EXPECT_EQ(tagText(dd, "RR"), boleta ? "66666666-6" : "96874030-K");
}

INSTANTIATE_TEST_SUITE_P(Types, EveryType,
                         ::testing::Values(TypeCase{39, false}, TypeCase{41, false}, TypeCase{33, false},
                                           TypeCase{34, false}, TypeCase{61, false}, TypeCase{39, true},
                                           TypeCase{33, true}, TypeCase{61, true}),
                         [](const auto& info) {
                           return "Tipo" + std::to_string(info.param.tipoDte) + (info.param.rc2 ? "Rc2" : "Aes");
                         });

// The two taxed lines come to 2992 + 3880 = 6872 with tax inside. 6872 / 1.19 = 5774.8 rounds to a
// net of 5775, and the IVA is the rest, 1097, so net and tax add up to the gross. The exempt 1000
// joins at the final total.
TEST(BoletaAmounts, GrossPricesWithWeighedQuantitiesDiscountAndExemptLine) {
  Json req = boletaRequest(39, 7);
  req["boleta"]["detalle"] = Json::array({
      Json{{"nombre", "Queso mantecoso"}, {"cantidad", 0.75}, {"precio", 3990}, {"unidad_medida", "kg"}},
      Json{{"nombre", "Bebida 1,5 L"}, {"cantidad", 2.0}, {"precio", 1990}, {"unidad_medida", ""}, {"descuento_monto", 100}},
      Json{{"nombre", "Libro"}, {"cantidad", 1}, {"precio", 1000}, {"unidad_medida", ""}, {"ind_exe", 1}},
  });
  const Signed s = signRequest(req);
  ASSERT_TRUE(s.answer.value("ok", false)) << s.answer.dump();
  // 0.75 x 3990 = 2992.5 -> 2992; 2 x 1990 - 100 = 3880; exempt 1000.
  EXPECT_NE(s.bytes.find("<QtyItem>0.75</QtyItem><UnmdItem>kg</UnmdItem><PrcItem>3990</PrcItem><MontoItem>2992</MontoItem>"),
            std::string::npos);
  // 2.0 comes out as 2, and an empty unidad_medida produces no UnmdItem at all.
  EXPECT_NE(s.bytes.find("<QtyItem>2</QtyItem><PrcItem>1990</PrcItem><DescuentoMonto>100</DescuentoMonto><MontoItem>3880</MontoItem>"),
            std::string::npos);
  EXPECT_NE(s.bytes.find("<IndExe>1</IndExe><NmbItem>Libro</NmbItem>"), std::string::npos);
  // Gross taxed 6872 splits into 5775 + 1097; the customer pays 7872.
  EXPECT_NE(s.bytes.find("<Totales><MntNeto>5775</MntNeto><MntExe>1000</MntExe><IVA>1097</IVA><MntTotal>7872</MntTotal></Totales>"),
            std::string::npos);
  EXPECT_NE(s.bytes.find("<IdDoc><TipoDTE>39</TipoDTE><Folio>7</Folio><FchEmis>2026-12-14</FchEmis><IndServicio>3</IndServicio></IdDoc>"),
            std::string::npos);
  EXPECT_NE(s.bytes.find("<Receptor><RUTRecep>66666666-6</RUTRecep></Receptor>"), std::string::npos);
  EXPECT_EQ(tagText(s.bytes, "MNT"), "7872");
  EXPECT_EQ(tagText(s.bytes, "IT1"), "Queso mantecoso");
  EXPECT_TRUE(xmlsecVerify(s.bytes).ok);
}

// The lines carry no ind_exe here: type 41 by itself makes the whole amount exempt, so neither
// MntNeto nor IVA is written.
TEST(BoletaAmounts, ExemptBoletaHasOnlyExemptTotals) {
  const Signed s = signRequest(boletaRequest(41, 9, 2));
  ASSERT_TRUE(s.answer.value("ok", false)) << s.answer.dump();
  // Lines 1 x 990 and 2 x 1090.
  EXPECT_NE(s.bytes.find("<Totales><MntExe>3170</MntExe><MntTotal>3170</MntTotal></Totales>"), std::string::npos);
}

// Line amounts drop the half peso (0.5 x 3999 = 1999.5 gives 1999), while IVA goes to the nearest
// peso (1400.68 gives 1401). Mixing up the two rules would shift the totals by one. The second
// half signs the same lines again with mnt_bruto, where 7372 already includes the tax.
TEST(FacturaAmounts, NetPricesByDefaultAndGrossWithMntBruto) {
  // Lines: 3 x 1990 less 10 % = 5373 (discount 597); 0.5 x 3999 = 1999.
  const Signed net = signRequest(facturaRequest(33, 11));
  ASSERT_TRUE(net.answer.value("ok", false)) << net.answer.dump();
  EXPECT_EQ(net.bytes.find("<MntBruto>"), std::string::npos);
  EXPECT_NE(net.bytes.find("<CdgItem><TpoCodigo>INT1</TpoCodigo><VlrCodigo>MAR-001</VlrCodigo></CdgItem><NmbItem>Martillo carpintero</NmbItem>"
                           "<QtyItem>3</QtyItem><PrcItem>1990</PrcItem><DescuentoPct>10</DescuentoPct><DescuentoMonto>597</DescuentoMonto>"
                           "<MontoItem>5373</MontoItem>"),
            std::string::npos);
  EXPECT_NE(net.bytes.find("<NmbItem>Clavos 2\"</NmbItem><QtyItem>0.5</QtyItem><UnmdItem>kg</UnmdItem><PrcItem>3999</PrcItem><MontoItem>1999</MontoItem>"),
            std::string::npos);
  // Net 7372, IVA 19 % = 1400.68 -> 1401.
  EXPECT_NE(net.bytes.find("<Totales><MntNeto>7372</MntNeto><TasaIVA>19</TasaIVA><IVA>1401</IVA><MntTotal>8773</MntTotal></Totales>"),
            std::string::npos);
  // The string is split after \xD1 because a hex escape takes in all the hex digits that follow
  // it, and the a of "and" is one.
  EXPECT_NE(net.bytes.find("<Emisor><RUTEmisor>76543210-3</RUTEmisor><RznSoc>Comercial \xD1" "and\xFA Limitada</RznSoc>"),
            std::string::npos);
  EXPECT_NE(net.bytes.find("<Acteco>475201</Acteco><DirOrigen>"), std::string::npos);

  Json req = facturaRequest(33, 12);
  // 7372 / 1.19 = 6194.96 rounds to 6195, and 7372 - 6195 leaves 1177.
  req["factura"]["mnt_bruto"] = true;
  const Signed gross = signRequest(req);
  ASSERT_TRUE(gross.answer.value("ok", false)) << gross.answer.dump();
  EXPECT_NE(gross.bytes.find("<FchEmis>2026-12-14</FchEmis><MntBruto>1</MntBruto><FmaPago>1</FmaPago>"), std::string::npos);
  // Gross 7372 -> net 6195, IVA 1177; the total is what the lines add up to.
  EXPECT_NE(gross.bytes.find("<Totales><MntNeto>6195</MntNeto><TasaIVA>19</TasaIVA><IVA>1177</IVA><MntTotal>7372</MntTotal></Totales>"),
            std::string::npos);
  EXPECT_TRUE(xmlsecVerify(gross.bytes).ok);
}

TEST(FacturaAmounts, CreditNoteCarriesItsReferenceAndExemptFacturaHasNoIva) {
  // facturaRequest adds the reference for type 61 by itself. The request has no line number for
  // it, so NroLinRef 1 comes from the signer.
  const Signed nc = signRequest(facturaRequest(61, 5));
  ASSERT_TRUE(nc.answer.value("ok", false)) << nc.answer.dump();
  EXPECT_NE(nc.bytes.find("<Referencia><NroLinRef>1</NroLinRef><TpoDocRef>33</TpoDocRef><FolioRef>120</FolioRef>"
                          "<FchRef>2026-12-10</FchRef><CodRef>3</CodRef><RazonRef>Devoluci\xF3n de mercader\xED" "a</RazonRef></Referencia>"
                          "<TED version=\"1.0\">"),
            std::string::npos);

  const Signed exenta = signRequest(facturaRequest(34, 5));
  ASSERT_TRUE(exenta.answer.value("ok", false)) << exenta.answer.dump();
  EXPECT_NE(exenta.bytes.find("<Totales><MntExe>7372</MntExe><MntTotal>7372</MntTotal></Totales>"), std::string::npos);
}

TEST(DocumentText, Latin1NamesWithMarkupCharactersAndCutsByCharacters) {
  const std::string longName =
      "Ñandú & <Compañía> Sociedad Anónima de Inversiones y Servicios Generales del Sur Limitada";  // 89 characters
  // Long enough to put the last accented letter at character 79 of the item name. The cut at 80
  // lands just after it, and a cut that counted UTF-8 bytes would end earlier.
  const std::string longItem(70, 'x');
  Json req = facturaRequest(33, 77);
  req["factura"]["receptor"]["razon_social"] = longName;
  req["factura"]["receptor"]["giro"] = "Comercialización de artículos de ferretería y construcción";  // 58
  req["factura"]["detalle"][0]["nombre"] = "Ñoño á " + longItem + " é fin del texto";  // 94
  const Signed s = signRequest(req);
  ASSERT_TRUE(s.answer.value("ok", false)) << s.answer.dump();

  const std::string nameLatin1 = utf8ToLatin1(longName);
  EXPECT_EQ(tagText(s.bytes, "RznSocRecep"), "\xD1" "and\xFA &amp; &lt;Compa\xF1\xED" "a&gt; Sociedad An\xF3nima de Inversiones y Servicios Generales del Sur Limitada");
  // Receiver giro is cut at 40 characters, item name at 80, the timbre's copies at 40.
  EXPECT_EQ(tagText(s.bytes, "GiroRecep"), utf8ToLatin1("Comercialización de artículos de ferretería y construcción").substr(0, 40));
  const std::string item = utf8ToLatin1("Ñoño á " + longItem + " é fin del texto");
  EXPECT_EQ(tagText(s.bytes, "NmbItem"), item.substr(0, 80));
  // The cut comes before the escaping: the first 40 characters hold one ampersand and both angle
  // brackets, which makes 50 bytes in the XML. Cutting the escaped text could split an entity.
  EXPECT_EQ(tagText(s.bytes, "RSR"), escaped(nameLatin1.substr(0, 40)));
  EXPECT_EQ(tagText(s.bytes, "IT1"), item.substr(0, 40));
  EXPECT_TRUE(xmlsecVerify(s.bytes).ok);
  const CafFile caf = makeCaf({.tipoDte = 33});
  EXPECT_TRUE(verifyFrmt(element(s.bytes, "DD"), tagText(s.bytes, "FRMT"), caf.modulus, caf.exponent));
}

TEST(CafEncodings, UnicodeCafIsCarriedInTheTimbreAsLatin1) {
  // The same CAF, declared and written in UTF-8 instead of the authority's bare Latin-1.
  const CafFile latin1 = makeCaf({.tipoDte = 39});
  std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  for (const char c : latin1.bytes.substr(latin1.bytes.find("?>") + 2)) {
    // char may be signed, and a Latin-1 byte would then be negative and pass for ASCII below.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8.push_back(c);
    } else {
      // For Ñ, 0xD1, the top two bits give 0xC3 and the lower six give 0x91.
      utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
      utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  Json req = boletaRequest(39, 15);
  req["caf_b64"] = base64(utf8);
  const Signed s = signRequest(req);
  ASSERT_TRUE(s.answer.value("ok", false)) << s.answer.dump();
  const std::string dd = element(s.bytes, "DD");
  EXPECT_NE(dd.find("<RS>COMERCIAL \xD1" "AND\xDA LIMITADA</RS>"), std::string::npos);
  // The signature has to hold over the Latin-1 DD although the CAF arrived as UTF-8. Changing the
  // encoding leaves the key alone, so the modulus of the first form still serves.
  EXPECT_TRUE(verifyFrmt(dd, tagText(s.bytes, "FRMT"), latin1.modulus, latin1.exponent));
  EXPECT_TRUE(xmlsecVerify(s.bytes).ok);
}

TEST(Library, ExportsExactlyTheFiveEntryPoints) {
  auto& lib = TaxsignLibrary::instance();
  ASSERT_NE(lib.handle, nullptr);
  EXPECT_NE(lib.firmarBoleta, nullptr);
  EXPECT_NE(lib.firmarFactura, nullptr);
  EXPECT_NE(lib.generarTimbre, nullptr);
  EXPECT_NE(lib.imprimirFactura, nullptr);
  EXPECT_NE(lib.freeCString, nullptr);

  QProcess nm;
  nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), QString::fromStdString(TaxsignLibrary::path())});
  ASSERT_TRUE(nm.waitForFinished(30000));
  QStringList symbols;
  for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // nm prints address, type and name, so the third field is the name.
    symbols << line.section(QLatin1Char(' '), 2);
  }
  // Sorted so that the comparison doesn't depend on nm's order. A helper symbol that became
  // visible would make the list longer and fail the test.
  symbols.sort();
  EXPECT_EQ(symbols, QStringList({QStringLiteral("FirmarBoleta"), QStringLiteral("FirmarFactura"), QStringLiteral("FreeCString"),
                                  QStringLiteral("GenerarTimbre"), QStringLiteral("ImprimirFactura")}));
}

}  // namespace
