// The binding to the native signer: where it is loaded from, the entry points looked up
// late, the JSON it sends and how it reads (and hands back) the answers. The real
// library signs; a stand-in library without the timbre function gives the answers the
// real one never does.
#include "features/dte/data/signer/sii_dte_signer.h"

#include "stub_signer_controls.h"
#include "taxsign_material.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace morvia {
namespace {

using test::StubControls;

using taxsign_test::Json;

// Tests the signer from the bottom up: finding the library, typed calls into it, the JSON in both
// directions, and the timbre image drawn on top. Most signing tests start from boletaRequest,
// whose CAF covers folios 1 to 500, so the folio passed in decides whether the real library signs
// or refuses. Tests on the stub library must set its answer through StubControls before they call.
// A refusal by the library comes back as a result with ok false, while a missing library or
// function and an unreadable answer throw.
FirmarBoletaRequest boletaRequest(qint64 folio) {
  const auto caf = taxsign_test::makeCaf({.tipoDte = 39, .desde = 1, .hasta = 500});
  FirmarBoletaRequest r;
  r.certPfxB64 = QString::fromStdString(taxsign_test::base64(taxsign_test::certificate().pfxModern));
  r.certPassword = QString::fromStdString(taxsign_test::kPassword);
  r.cafB64 = QString::fromStdString(taxsign_test::base64(caf.bytes));
  r.boleta.emisor = {QString::fromStdString(taxsign_test::kRutEmisor), QStringLiteral("Almacén Morvia SpA"),
                     QStringLiteral("Comercio"), QStringLiteral("Av. Central 100"), QStringLiteral("Ñuñoa"),
                     QStringLiteral("Santiago")};
  r.boleta.folio = folio;
  r.boleta.fchEmis = QStringLiteral("2026-12-14");
  // The two lines differ on purpose: a whole quantity with a discount of 2, and a fractional
  // quantity with the exempt indicator set to 1. The last two fields are the discount and that
  // indicator, and zero means absent.
  BoletaDetalle unit{QStringLiteral("Pan"), DteNumber::ofInteger(3), 9, QStringLiteral("UN"), 2, 0};
  BoletaDetalle weighed{QStringLiteral("Queso"), DteNumber::ofReal(0.75), 12990, QStringLiteral("KG"), 0, 1};
  r.boleta.detalle = {unit, weighed};
  return r;
}

TEST(SiiDteSignerLoading, BesideTheProgramFirst) {
  SiiDteSigner signer;
  ASSERT_NO_THROW(signer.ensureOpen());
  // The default constructor brings its own list of places, and the program's directory wins.
  EXPECT_EQ(signer.loadedFrom(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libtaxsign.so")));
}

TEST(SiiDteSignerLoading, FallsBackToTheNextPlaceWithoutError) {
  // The places are tried in order. One that cannot be opened is passed over silently, and
  // loadedFrom names the one that worked.
  SiiDteSigner signer({QStringLiteral("/nonexistent/libtaxsign.so"), QStringLiteral(TAXSIGN_LIBRARY_PATH)});
  ASSERT_NO_THROW(signer.ensureOpen());
  EXPECT_EQ(signer.loadedFrom(), QStringLiteral(TAXSIGN_LIBRARY_PATH));
}

TEST(SiiDteSignerLoading, MissingLibraryFailsAndTheFailureIsRemembered) {
  QTemporaryDir dir;
  // A valid place in the list, but with no file in it yet; the library is copied there after the
  // first failure.
  const QString later = dir.filePath(QStringLiteral("libtaxsign.so"));
  SiiDteSigner signer({QStringLiteral("/nonexistent/libtaxsign.so"), later});
  try {
    signer.sign(boletaRequest(1));
    FAIL() << "opened a library that is not there";
  } catch (const SiiSignerUnavailable& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("no se pudo cargar la librería nativa: "))) << e.what();
    // toString puts the type name before the text, while message holds the bare reason that can be
    // shown to a user.
    EXPECT_TRUE(e.toString().startsWith(QStringLiteral("SiiSignerUnavailable: no se pudo cargar")));
  }
  // The library appears afterwards: this process does not try again.
  ASSERT_TRUE(QFile::copy(QStringLiteral(TAXSIGN_LIBRARY_PATH), later));
  EXPECT_THROW(signer.ensureOpen(), SiiSignerUnavailable);
  // The remembered failure also covers the typed calls, not just ensureOpen.
  EXPECT_THROW(signer.generarTimbre(QStringLiteral("<DTE/>"), 12), SiiSignerUnavailable);
}

TEST(SiiDteSignerCalls, RealLibrarySignsAndStampsThroughTheTypedCalls) {
  SiiDteSigner signer({QStringLiteral(TAXSIGN_LIBRARY_PATH)});
  // No ensureOpen is needed beforehand, since the first call opens the library itself.
  const BoletaSignResult signed_ = signer.sign(boletaRequest(57));
  ASSERT_TRUE(signed_.succeeded()) << signed_.error.value_or(QString()).toStdString();
  EXPECT_TRUE(signed_.dteXml->contains(QStringLiteral("<Folio>57</Folio>")));
  EXPECT_FALSE(signed_.error);

  const GenerarTimbreResult timbre = signer.generarTimbre(*signed_.dteXml, SiiDteSigner::kTimbreColumns);
  ASSERT_TRUE(timbre.ok) << timbre.error.value_or(QString()).toStdString();
  // Every PNG file begins with these bytes, so this tells a real image from any other decodable
  // Base64.
  EXPECT_TRUE(QByteArray::fromBase64(timbre.pngB64->toLatin1()).startsWith("\x89PNG"));

  // The library's own refusal is a result, not an error.
  FirmarBoletaRequest outside = boletaRequest(9999);
  const BoletaSignResult refused = signer.sign(outside);
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(refused.dteXml);
  EXPECT_TRUE(refused.error && !refused.error->isEmpty());
}

TEST(SiiDteSignerCalls, MissingTimbreFunctionFailsOnlyTheTimbre) {
  StubControls& stub = StubControls::get();
  stub.setAnswer(R"({"ok":true,"dte_xml":"<DTE/>"})");
  SiiDteSigner signer({QStringLiteral(STUB_SIGNER_PATH)});
  EXPECT_TRUE(signer.sign(boletaRequest(1)).succeeded());
  // An empty request will do, because the stub gives the answer that was set whatever it is sent.
  EXPECT_TRUE(signer.signFactura(FirmarFacturaRequest{}).succeeded());
  // The second round shows that the missing function gives the same error each time, not only on
  // the first lookup.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      signer.generarTimbre(QStringLiteral("<DTE/>"), 12);
      FAIL() << "no timbre function, yet a timbre";
    } catch (const SiiSignerUnavailable& e) {
      EXPECT_EQ(e.message(), QStringLiteral("la librería nativa no expone GenerarTimbre en esta plataforma"));
    }
  }
  // Printing is also absent from the stub and fails in the same way, while both signing calls
  // above still work.
  EXPECT_THROW(signer.imprimirFactura({}), SiiSignerUnavailable);
}

TEST(SiiDteSignerCalls, AnswersAreReadStrictlyAndAlwaysHandedBack) {
  StubControls& stub = StubControls::get();
  SiiDteSigner signer({QStringLiteral(STUB_SIGNER_PATH)});
  signer.ensureOpen();
  struct Case {
    const char* answer;
    bool throws;
    bool ok;
    bool hasXml;
  };
  // Only the JSON value true counts as ok: the string "true", the number 1 and a missing key are
  // all read as false without an error. Text fields are stricter, since a number in dte_xml or
  // error throws, while null is the same as leaving the key out. Anything that is not a JSON
  // object throws.
  const Case cases[] = {
      {R"({"ok":"true","dte_xml":"<x/>"})", false, false, true},
      {R"({"ok":1,"dte_xml":"<x/>"})", false, false, true},
      {R"({"dte_xml":"<x/>"})", false, false, true},
      {R"({"ok":true})", false, true, false},
      {R"({"ok":true,"dte_xml":null,"error":null})", false, true, false},
      {R"({"ok":false,"error":5})", true, false, false},
      {R"({"ok":true,"dte_xml":7})", true, false, false},
      {R"([1,2])", true, false, false},
      {R"(not json)", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    stub.setAnswer(c.answer);
    // The stub's counter keeps running across cases, so each one compares against the value from
    // just before its call.
    const int freedBefore = stub.freedCount();
    if (c.throws) {
      EXPECT_THROW(signer.sign(boletaRequest(1)), Failure);
    } else {
      const BoletaSignResult r = signer.sign(boletaRequest(1));
      EXPECT_EQ(r.ok, c.ok);
      EXPECT_EQ(r.dteXml.has_value(), c.hasXml);
      // succeeded needs both ok and the XML. The answer {"ok":true} alone has ok set, yet it must
      // not pass for a signed document.
      EXPECT_FALSE(r.succeeded() && !c.hasXml);
    }
    // This holds for the throwing cases too, so the text must be released even when reading it
    // fails. Skipping the release would leak memory, and doing it twice would free it again.
    EXPECT_EQ(stub.freedCount(), freedBefore + 1) << "the answer goes back to the library exactly once";
  }
  // A null answer is an error and is never handed to FreeCString.
  stub.setAnswer(nullptr);
  const int freedBefore = stub.freedCount();
  EXPECT_THROW(signer.signFactura(FirmarFacturaRequest{}), Failure);
  EXPECT_EQ(stub.freedCount(), freedBefore);
  // Leaves a usable answer behind, because the stub's state outlives this test.
  stub.setAnswer(R"({"ok":true,"dte_xml":"<DTE/>"})");
}

TEST(SignerRequests, BoletaJsonHasTheFixedShape) {
  FirmarBoletaRequest r = boletaRequest(12);
  r.certPfxB64 = QStringLiteral("UEZY");
  r.certPassword = QStringLiteral("pw");
  r.cafB64 = QStringLiteral("Q0FG");
  // A discount of zero is left out of the JSON, which is why the first line below has no key for
  // it.
  r.boleta.detalle.front().descuentoMonto = 0;
  const Json j = Json::parse(encodeBoletaRequest(r));
  std::vector<std::string> keys;
  // Comparing the keys in order relies on Json keeping them as written; a type that sorts its keys
  // would put boleta first.
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"cert_pfx_b64", "cert_password", "caf_b64", "skip_caf_expiry", "boleta"}));
  EXPECT_EQ(j["skip_caf_expiry"], true);
  const Json& b = j["boleta"];
  keys.clear();
  for (const auto& [k, v] : b.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"emisor", "tipo_dte", "folio", "fch_emis", "ind_mnt_neto", "ind_servicio",
                                            "receptor", "detalle"}));
  // The receptor was never filled in, yet it is sent with empty strings instead of being dropped.
  EXPECT_EQ(b["receptor"].dump(), R"({"rut":"","razon_social":""})");
  // The whole quantity is written as 3 and not 3.0, while the fractional one below keeps 0.75. The
  // ind_exe key appears only where it is not zero.
  EXPECT_EQ(b["detalle"][0].dump(), R"({"nombre":"Pan","cantidad":3,"precio":9,"unidad_medida":"UN"})");
  EXPECT_EQ(b["detalle"][1].dump(),
            R"({"nombre":"Queso","cantidad":0.75,"precio":12990,"unidad_medida":"KG","ind_exe":1})");
  EXPECT_EQ(b["emisor"].size(), 6u);
}

TEST(SignerRequests, FacturaJsonLeavesOutWhatIsEmpty) {
  FirmarFacturaRequest r;
  // The two empty texts and the zero are optional emitter fields, and none of them may appear in
  // the JSON.
  r.factura.emisor = {QStringLiteral("76543210-3"), QStringLiteral("Morvia"), QStringLiteral("Comercio"), {}, {}, 0,
                      QStringLiteral("Calle 1"), QStringLiteral("Ñuñoa"), QStringLiteral("Santiago")};
  r.factura.tipoDte = 33;
  r.factura.folio = 5;
  r.factura.fchEmis = QStringLiteral("2026-12-14");
  FacturaDetalle d;
  d.nombre = QStringLiteral("Servicio");
  d.cantidad = DteNumber::ofInteger(1);
  d.precio = DteNumber::ofInteger(1000);
  r.factura.detalle = {d};
  Json j = Json::parse(encodeFacturaRequest(r));
  EXPECT_EQ(j["factura"]["emisor"].dump(),
            R"({"rut_emisor":"76543210-3","rzn_soc":"Morvia","giro_emis":"Comercio","dir_origen":"Calle 1","cmna_origen":"Ñuñoa","ciudad_origen":"Santiago"})");
  EXPECT_FALSE(j["factura"].contains("referencias"));
  EXPECT_FALSE(j["factura"].contains("mnt_bruto"));
  // The factura's receptor keeps all six of its keys even though nothing was set, unlike the
  // optional emitter fields.
  EXPECT_EQ(j["factura"]["receptor"].size(), 6u);

  r.factura.emisor.telefono = QStringLiteral("+56 2 2222 2222");
  r.factura.emisor.acteco = 471100;
  r.factura.mntBruto = true;
  r.factura.referencias = {FacturaReferencia{QStringLiteral("39"), 57}};
  j = Json::parse(encodeFacturaRequest(r));
  std::vector<std::string> keys;
  for (const auto& [k, v] : j["factura"]["emisor"].items()) keys.push_back(k);
  // Once filled in, telefono and acteco take their fixed place between giro_emis and dir_origen
  // instead of being appended at the end.
  EXPECT_EQ(keys, (std::vector<std::string>{"rut_emisor", "rzn_soc", "giro_emis", "telefono", "acteco", "dir_origen",
                                            "cmna_origen", "ciudad_origen"}));
  EXPECT_EQ(j["factura"]["mnt_bruto"], true);
  // The referenced folio is held as the number 57 but sent as the text "57".
  EXPECT_EQ(j["factura"]["referencias"].dump(), R"([{"tpo_doc_ref":"39","folio_ref":"57"}])");
}

TEST(SignerRequests, TimbreAndPrintRequests) {
  // The caller chooses only the XML and the columns; the encoder adds the module sizes 2 and 6
  // itself. Comparing the whole text also fixes the order of the keys.
  EXPECT_EQ(encodeTimbreRequest(QStringLiteral("<DTE/>"), 12),
            R"({"dte_xml":"<DTE/>","columns":12,"module_px_x":2,"module_px_y":6})");
  // The second field is empty here, so it gets no key in the request.
  EXPECT_EQ(encodeImprimirRequest({QStringLiteral("<DTE/>"), {}, true, true}),
            R"({"dte_xml":"<DTE/>","incluir_tributario":true,"incluir_cedible":true})");
  // A width that is not a whole number is refused instead of being cut to 1, while a null height
  // below is accepted as not given.
  EXPECT_THROW(decodeTimbreAnswer(R"({"ok":true,"png_b64":"x","width":1.5})"), Failure);
  EXPECT_NO_THROW(decodeTimbreAnswer(R"({"ok":true,"png_b64":"x","width":10,"height":null})"));
}

}  // namespace
}  // namespace morvia

#include "features/tickets/domain/timbre_render.h"

namespace morvia {
namespace {

TEST(TimbreRender, RealSignerDrawsTheTimbreAndFailuresCarryThePrefix) {
  auto signer = std::make_shared<SiiDteSigner>(QStringList{QStringLiteral(TAXSIGN_LIBRARY_PATH)});
  const BoletaSignResult signed_ = signer->sign(boletaRequest(58));
  ASSERT_TRUE(signed_.succeeded());
  const QImage image = renderTimbre(*signer, *signed_.dteXml);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 576) << "placed across the 80 mm ticket";
  EXPECT_GT(image.height(), 102);

  BoletaTimbreService service(signer);
  // The service hands back a future; result waits for it and would rethrow an error raised while
  // drawing.
  auto future = service.forBoleta(*signed_.dteXml);
  EXPECT_FALSE(future.result().isNull());

  const QString prefix = QStringLiteral("No se pudo generar el timbre electrónico: ");
  try {
    // The signer gets XML that holds no document. renderTimbre must turn its refusal into an
    // exception, since it has no other way to return the reason beside the image.
    renderTimbre(*signer, QStringLiteral("<no es un DTE/>"));
    FAIL() << "a timbre of nothing";
  } catch (const PrinterException& e) {
    EXPECT_TRUE(e.message().startsWith(prefix));
    EXPECT_GT(e.message().size(), prefix.size()) << "the signer's own reason follows";
  }
  SiiDteSigner stub({QStringLiteral(STUB_SIGNER_PATH)});
  try {
    renderTimbre(stub, *signed_.dteXml);
    FAIL() << "no timbre function, yet a timbre";
  } catch (const PrinterException& e) {
    // An unavailable function ends in the same exception type as a refusal, with the signer's bare
    // message after the prefix and without its type name.
    EXPECT_EQ(e.message(), prefix + QStringLiteral("la librería nativa no expone GenerarTimbre en esta plataforma"));
  }
  // Building the signer and the service with a missing library does not throw. The library is
  // looked for only when a timbre is asked for, so this line can stay outside the try.
  BoletaTimbreService missing(std::make_shared<SiiDteSigner>(QStringList{QStringLiteral("/nonexistent/libtaxsign.so")}));
  try {
    // The error may travel inside the future, and waitForFinished rethrows it here. Without the
    // wait it could go unnoticed.
    missing.forBoleta(*signed_.dteXml).waitForFinished();
    FAIL() << "no library, yet a timbre";
  } catch (const Failure& e) {
    EXPECT_TRUE(e.message().startsWith(prefix + QStringLiteral("no se pudo cargar la librería nativa: ")));
  }
}

}  // namespace
}  // namespace morvia
