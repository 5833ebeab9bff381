// What the signer refuses, with texts a cashier can act on, and never a secret in them.
#include <gtest/gtest.h>

#include "taxsign_library.h"
#include "taxsign_material.h"

#include <functional>

using namespace taxsign_test;

namespace {

// Sends the signer requests with a fault in them and checks that the answer is a refusal whose
// text names the fault without repeating the password. Each table row builds its request from a
// good one and holds the text to look for, and a single parameterized body runs them all. Two
// further tests send text that is null, not JSON or of the wrong shape, and check that material
// kept from earlier calls lets neither a wrong password nor a replaced range through.
struct Refusal {
  const char* name;
  std::function<Json()> request;
  const char* expected;  // part of the error text
};

// The document takes its type from the CAF options, so the two agree and a refusal comes from
// something else. With desde 100, hasta 200 and folio 99 the type matches and just the range is
// wrong.
Json boletaWithCaf(const CafOptions& options, long folio = 42) {
  Json req = boletaRequest(options.tipoDte, folio);
  req["caf_b64"] = base64(makeCaf(options).bytes);
  return req;
}

// Renames the second of two lines. Index 1 here is detalle[2] in the error text, since the signer
// counts lines from 1.
Json boletaLineNamed(const std::string& name) {
  Json req = boletaRequest(39, 42, 2);
  req["boleta"]["detalle"][1]["nombre"] = name;
  return req;
}

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, AnswerOkFalseWithAClearText) {
  const Refusal& r = GetParam();
  const auto& lib = TaxsignLibrary::instance();
  const Json req = r.request();
  // A request without a factura key goes to FirmarBoleta, which is also where MissingBoleta ends
  // up after its boleta is erased.
  const Json answer = lib.call(req.contains("factura") ? lib.firmarFactura : lib.firmarBoleta, req);
  // The default of true makes an answer that lacks ok fail here.
  ASSERT_EQ(answer.value("ok", true), false) << answer.dump();
  EXPECT_FALSE(answer.contains("dte_xml"));
  const std::string error = answer.value("error", "");
  EXPECT_NE(error.find(r.expected), std::string::npos) << error;
  // WrongPasswordRc2 sends kPassword with an x added, so an echo of the password that was sent
  // would be caught here too.
  EXPECT_EQ(error.find(kPassword), std::string::npos) << "the password leaked: " << error;
  EXPECT_EQ(error.find("PRIVATE KEY"), std::string::npos);
}

// The lambda at the end turns each row's name into part of the test name, so the names have to be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Signing, Refusals,
    ::testing::Values(
        Refusal{"WrongPassword", [] { Json r = boletaRequest(39, 1); r["cert_password"] = "otra-clave"; return r; },
                "contraseña del certificado es incorrecta"},
        Refusal{"WrongPasswordRc2", [] { Json r = boletaRequest(39, 1, 2, true); r["cert_password"] = kPassword + "x"; return r; },
                "contraseña del certificado es incorrecta"},
        Refusal{"NotAPkcs12", [] { Json r = boletaRequest(39, 1); r["cert_pfx_b64"] = base64("no es un certificado"); return r; },
                "no es un archivo PKCS#12"},
        Refusal{"CafOfAnotherRut", [] { return boletaWithCaf({.rut = kOtherRut}); }, "El CAF es del RUT 77777777-7"},
        Refusal{"CafOfAnotherType", [] { Json r = boletaRequest(39, 1); r["caf_b64"] = base64(makeCaf({.tipoDte = 41}).bytes); return r; },
                "El CAF es para documentos de tipo 41 y no de tipo 39"},
        Refusal{"FolioBelowRange", [] { return boletaWithCaf({.desde = 100, .hasta = 200}, 99); },
                "El folio 99 está fuera del rango del CAF (100 a 200)"},
        Refusal{"FolioAboveRange", [] { return boletaWithCaf({.desde = 100, .hasta = 200}, 201); }, "fuera del rango"},
        Refusal{"CafWithDoctype", [] { return boletaWithCaf({.prolog = "<!DOCTYPE AUTORIZACION>\n"}); }, "DOCTYPE"},
        Refusal{"CafWithInternalEntity",
                [] { return boletaWithCaf({.prolog = "<!DOCTYPE a [<!ENTITY rs \"X\">]>\n"}); }, "DOCTYPE o de entidades"},
        Refusal{"CafWithExternalEntity",
                [] { return boletaWithCaf({.prolog = "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"}); },
                "DOCTYPE o de entidades"},
        Refusal{"CafNotXml", [] { Json r = boletaRequest(39, 1); r["caf_b64"] = base64("<AUTORIZACION><CAF>"); return r; },
                "El CAF no es un XML válido"},
        Refusal{"ReceiverOutsideLatin1",
                [] { Json r = facturaRequest(33, 1); r["factura"]["receptor"]["razon_social"] = "Œuvre €uro SpA"; return r; },
                "El campo factura.receptor.razon_social contiene el carácter \"Œ\""},
        Refusal{"LineOutsideLatin1", [] { return boletaLineNamed("Café ☕"); },
                "El campo boleta.detalle[2].nombre contiene el carácter \"☕\" (U+2615), que no existe en ISO-8859-1"},
        Refusal{"InvalidReceiverRut",
                [] { Json r = facturaRequest(33, 1); r["factura"]["receptor"]["rut"] = "96874030-1"; return r; },
                "El campo factura.receptor.rut no es un RUT válido: 96874030-1"},
        Refusal{"FacturaTypeThroughBoleta", [] { return boletaWithCaf({.tipoDte = 33}); }, "FirmarBoleta firma solo tipos 39 y 41"},
        Refusal{"CreditNoteWithoutReference",
                [] { Json r = facturaRequest(61, 1); r["factura"].erase("referencias"); return r; },
                "nota de crédito debe referir"},
        Refusal{"NoLines", [] { Json r = boletaRequest(39, 1); r["boleta"]["detalle"] = Json::array(); return r; },
                "no tiene líneas"},
        Refusal{"MissingBoleta", [] { Json r = boletaRequest(39, 1); r.erase("boleta"); return r; },
                "Solicitud inválida: falta \"boleta\""},
        Refusal{"FolioAsText", [] { Json r = boletaRequest(39, 1); r["boleta"]["folio"] = "42"; return r; },
                "Solicitud inválida: boleta.folio debe ser un número entero"},
        Refusal{"QuantityAsText", [] { Json r = boletaRequest(39, 1); r["boleta"]["detalle"][0]["cantidad"] = "1"; return r; },
                "Solicitud inválida: boleta.detalle[1].cantidad debe ser un número"},
        Refusal{"BadDate", [] { Json r = boletaRequest(39, 1); r["boleta"]["fch_emis"] = "2026-02-30"; return r; },
                "boleta.fch_emis no es una fecha válida"},
        Refusal{"CafNotBase64", [] { Json r = boletaRequest(39, 1); r["caf_b64"] = "###"; return r; },
                "caf_b64 no es Base64 válido"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MalformedRequests, NeverCrashAndNeverEchoTheInput) {
  const auto& lib = TaxsignLibrary::instance();
  // Broken JSON with the password inside: an error that quoted the text around the parse failure
  // would show it.
  const std::string secretish = "{\"cert_password\": \"" + kPassword + "\", oops";
  for (const auto entry : {lib.firmarBoleta, lib.firmarFactura, lib.generarTimbre, lib.imprimirFactura}) {
    // The cast gives the null pointer the same type as the literals, which the deduced list needs.
    for (const char* text : {static_cast<const char*>(nullptr), "", "no json", "[1,2]", "{\"boleta\": 5}", secretish.c_str()}) {
      const Json answer = Json::parse(lib.callRaw(entry, text));
      EXPECT_EQ(answer.value("ok", true), false);
      const std::string error = answer.value("error", "");
      EXPECT_EQ(error.rfind("Solicitud inválida", 0), 0u) << error;
      EXPECT_EQ(error.find(kPassword), std::string::npos) << error;
    }
  }
}

// The signer keeps opened material between calls, but only for the same bytes and password.
TEST(KeptMaterial, ServesNeitherAnotherPasswordNorTheRangeOfAReplacedCaf) {
  // The order matters: the first good call lets the signer keep the opened certificate, the wrong
  // password then arrives with the same certificate bytes, and the last good call shows that the
  // refusal did no lasting harm.
  const auto& lib = TaxsignLibrary::instance();
  const Json good = boletaRequest(39, 42);
  ASSERT_TRUE(lib.call(lib.firmarBoleta, good).value("ok", false));
  Json wrongPassword = good;
  wrongPassword["cert_password"] = kPassword + "x";
  EXPECT_NE(lib.call(lib.firmarBoleta, wrongPassword).value("error", "").find("contraseña del certificado es incorrecta"),
            std::string::npos);
  EXPECT_TRUE(lib.call(lib.firmarBoleta, good).value("ok", false));

  // Both CAFs are of type 39 and makeCaf uses one key per type, so they differ in range and not in
  // key.
  const Json first = boletaWithCaf({.desde = 100, .hasta = 200}, 150);
  ASSERT_TRUE(lib.call(lib.firmarBoleta, first).value("ok", false));
  const Json next = boletaWithCaf({.desde = 201, .hasta = 300}, 250);
  ASSERT_TRUE(lib.call(lib.firmarBoleta, next).value("ok", false));
  // Folio 150 was signed under the first CAF (100 to 200). Sent with the second one it must be
  // measured against 201 to 300, so a range left over from the earlier call would show up as a
  // success.
  Json oldFolioOnNext = next;
  oldFolioOnNext["boleta"]["folio"] = 150;
  EXPECT_NE(lib.call(lib.firmarBoleta, oldFolioOnNext).value("error", "").find("fuera del rango del CAF (201 a 300)"),
            std::string::npos);
}

}  // namespace
