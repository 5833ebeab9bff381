#pragma once
// The signer loaded the way the program loads it: dlopen of the built library by path and
// the five entry points looked up by name.
#include <string>

#include <nlohmann/json.hpp>

namespace taxsign_test {

class TaxsignLibrary {
 public:
  using Entry = char* (*)(const char*);
  using Free = void (*)(char*);

  static TaxsignLibrary& instance();
  static std::string path();

  // Calls an entry point with compact JSON and returns the parsed answer.
  nlohmann::ordered_json call(Entry entry, const nlohmann::ordered_json& request) const;
  // Raw form: the text as given (may be null) and the answer text.
  std::string callRaw(Entry entry, const char* request) const;

  Entry firmarBoleta = nullptr;
  Entry firmarFactura = nullptr;
  Entry generarTimbre = nullptr;
  Entry imprimirFactura = nullptr;
  Free freeCString = nullptr;
  void* handle = nullptr;

 private:
  TaxsignLibrary();
};

}  // namespace taxsign_test
