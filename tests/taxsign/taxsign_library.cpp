/*
 * Loads the signer library once per process, looks up its entry points by name and calls them with
 * JSON text. call serializes a request, callRaw passes the text on and collects the answer, and
 * call parses it.
 */
#include "taxsign_library.h"

#include <dlfcn.h>

#include <stdexcept>

namespace taxsign_test {

std::string TaxsignLibrary::path() { return TAXSIGN_LIBRARY_PATH; }

TaxsignLibrary& TaxsignLibrary::instance() {
  static TaxsignLibrary lib;
  return lib;
}

TaxsignLibrary::TaxsignLibrary() {
  handle = dlopen(TAXSIGN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  firmarBoleta = reinterpret_cast<Entry>(dlsym(handle, "FirmarBoleta"));
  firmarFactura = reinterpret_cast<Entry>(dlsym(handle, "FirmarFactura"));
  generarTimbre = reinterpret_cast<Entry>(dlsym(handle, "GenerarTimbre"));
  imprimirFactura = reinterpret_cast<Entry>(dlsym(handle, "ImprimirFactura"));
  freeCString = reinterpret_cast<Free>(dlsym(handle, "FreeCString"));
}

std::string TaxsignLibrary::callRaw(Entry entry, const char* request) const {
  char* answer = entry(request);
  if (answer == nullptr) throw std::runtime_error("null answer");
  // The text is copied before the answer is released, and the release goes through the library's
  // own function because the library allocated it.
  std::string text(answer);
  freeCString(answer);
  return text;
}

nlohmann::ordered_json TaxsignLibrary::call(Entry entry, const nlohmann::ordered_json& request) const {
  return nlohmann::ordered_json::parse(callRaw(entry, request.dump().c_str()));
}

}  // namespace taxsign_test
