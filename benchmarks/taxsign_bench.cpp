// The signer on the sale's path: one boleta of 10 lines signed (certificate and CAF opened,
// document built, signed and verified), and one timbre drawn. The library is loaded by path,
// as the program loads it; the material is made once, before timing.
#include "taxsign_library.h"
#include "taxsign_material.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>

using namespace taxsign_test;

namespace {

const std::string& boletaText() {
  static const std::string text = boletaRequest(39, 42, 10).dump();
  return text;
}

const std::string& signedXml() {
  static const std::string xml = [] {
    const auto& lib = TaxsignLibrary::instance();
    const Json answer = Json::parse(lib.callRaw(lib.firmarBoleta, boletaText().c_str()));
    if (!answer.value("ok", false)) throw std::runtime_error(answer.dump());
    return answer["dte_xml"].get<std::string>();
  }();
  return xml;
}

void BM_FirmarBoleta10Lineas(benchmark::State& state) {
  const auto& lib = TaxsignLibrary::instance();
  const std::string& request = boletaText();
  for (auto _ : state) {
    char* answer = lib.firmarBoleta(request.c_str());
    benchmark::DoNotOptimize(answer);
    if (std::strncmp(answer, "{\"ok\":true", 10) != 0) state.SkipWithError("signing failed");
    lib.freeCString(answer);
  }
}
BENCHMARK(BM_FirmarBoleta10Lineas)->Unit(benchmark::kMillisecond);

void BM_GenerarTimbre(benchmark::State& state) {
  const auto& lib = TaxsignLibrary::instance();
  const std::string request = Json{{"dte_xml", signedXml()}, {"columns", 12}, {"module_px_x", 2}, {"module_px_y", 6}}.dump();
  for (auto _ : state) {
    char* answer = lib.generarTimbre(request.c_str());
    benchmark::DoNotOptimize(answer);
    if (std::strncmp(answer, "{\"ok\":true", 10) != 0) state.SkipWithError("timbre failed");
    lib.freeCString(answer);
  }
}
BENCHMARK(BM_GenerarTimbre)->Unit(benchmark::kMillisecond);

}  // namespace
