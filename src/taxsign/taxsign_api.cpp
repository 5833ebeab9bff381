/*
 * Puts a C interface around signing, barcode drawing and printing. Each request entry point hands
 * its JSON text and a lambda to guarded, which parses the text, runs the lambda and turns the
 * result or the exception into a JSON answer. That answer is copied to malloc memory, which the
 * caller owns until it passes it to FreeCString.
 */
#include "taxsign_api.h"

#include "crypto.h"
#include "errors.h"
#include "factura_pdf.h"
#include "request.h"
#include "signer.h"
#include "timbre.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>

namespace {

using taxsign::Json;

// The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw and
// lose the answer. Control characters are escaped by dump, so no NUL inside the text can cut the C
// string short.
char* toCString(const Json& answer) {
  std::string text;
  try {
    text = answer.dump(-1, ' ', false, Json::error_handler_t::replace);
  } catch (...) {
    text = R"({"ok":false,"error":"No se pudo escribir la respuesta"})";
  }
  // malloc, so that FreeCString's free matches whatever allocator the caller uses.
  auto* out = static_cast<char*>(std::malloc(text.size() + 1));
  // With no memory even for the answer, the caller receives null instead of JSON.
  if (out == nullptr) return nullptr;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

Json failure(const std::string& message) {
  Json j;
  j["ok"] = false;
  j["error"] = message;
  return j;
}

// Runs one entry point behind a wall: whatever goes wrong becomes a Spanish error answer.
char* guarded(const char* request, const std::function<Json(const Json&)>& work) {
  try {
    // Parsing, work and serialising all run inside the try, so a malformed request gets the same
    // kind of answer as a failed signing.
    return toCString(work(taxsign::parseRequestText(request)));
  } catch (const taxsign::SignerError& e) {
    return toCString(failure(e.what()));
  } catch (const std::bad_alloc&) {
    return toCString(failure("Memoria insuficiente para procesar el documento"));
  } catch (...) {
    // Third-party texts may quote the input; none of it is passed on.
    return toCString(failure("Error interno del firmador"));
  }
}

// The trailing underscore is needed because signed is a C++ keyword.
Json signed_(const std::string& dteXml) {
  Json j;
  j["ok"] = true;
  j["dte_xml"] = dteXml;
  return j;
}

}  // namespace

extern "C" {

char* FirmarBoleta(const char* requestJson) {
  return guarded(requestJson, [](const Json& root) { return signed_(taxsign::signDocument(taxsign::readBoletaRequest(root))); });
}

char* FirmarFactura(const char* requestJson) {
  return guarded(requestJson, [](const Json& root) { return signed_(taxsign::signDocument(taxsign::readFacturaRequest(root))); });
}

char* GenerarTimbre(const char* requestJson) {
  return guarded(requestJson, [](const Json& root) {
    const taxsign::TimbreRequest req = taxsign::readTimbreRequest(root);
    const QImage image = taxsign::drawPdf417(taxsign::tedBytes(req.dteXml), req.columns, req.modulePxX, req.modulePxY);
    Json j;
    j["ok"] = true;
    j["png_b64"] = taxsign::base64Encode(taxsign::pngBytes(image));
    // Pixels, not modules: a symbol 100 modules wide at modulePxX 2 reports 200.
    j["width"] = image.width();
    j["height"] = image.height();
    return j;
  });
}

char* ImprimirFactura(const char* requestJson) {
  return guarded(requestJson, [](const Json& root) {
    const std::string pdf = taxsign::printFactura(taxsign::readPrintRequest(root));
    Json j;
    j["ok"] = true;
    j["pdf_b64"] = taxsign::base64Encode(pdf);
    return j;
  });
}

// Accepts null, which free ignores.
void FreeCString(char* answer) { std::free(answer); }

}  // extern "C"
