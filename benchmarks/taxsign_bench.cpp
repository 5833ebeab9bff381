// The signer on the sale's path: one boleta of 10 lines signed (certificate and CAF as a
// till passes them on every sale, document built, signed and verified), and one timbre
// drawn. The library is loaded by path, as the program loads it; the material is made
// once, before timing.
//
// Beside them, the limit of the signing: the signatures a boleta cannot do without, made
// by OpenSSL directly with keys opened before timing. A boleta needs one RSA-2048
// signature (certificate, over SignedInfo) and one RSA-512 signature (CAF, over the
// timbre's DD); the looser limit is two RSA-2048 signatures.
#include "taxsign_library.h"
#include "taxsign_material.h"

#include <benchmark/benchmark.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>

#include <cstring>
#include <memory>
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

struct PkeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyDeleter>;

Pkey certificateKey() {
  const std::string& der = certificate().pfxModern;
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(der.size()));
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  const bool ok = p12 != nullptr && PKCS12_parse(p12, kPassword.c_str(), &key, &cert, nullptr) == 1;
  PKCS12_free(p12);
  X509_free(cert);
  if (!ok) throw std::runtime_error("certificate key");
  return Pkey(key);
}

Pkey cafKey() {
  const std::string caf = makeCaf({.tipoDte = 39}).bytes;
  const auto begin = caf.find("-----BEGIN");
  const auto end = caf.find("</RSASK>");
  BIO* bio = BIO_new_mem_buf(caf.data() + begin, static_cast<int>(end - begin));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (key == nullptr) throw std::runtime_error("CAF key");
  return Pkey(key);
}

void signSha1(EVP_PKEY* key, const std::string& data, benchmark::State& state) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char sig[512];
  std::size_t len = sizeof sig;
  if (EVP_DigestSignInit_ex(ctx, nullptr, "SHA1", nullptr, nullptr, key, nullptr) != 1 ||
      EVP_DigestSign(ctx, sig, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    state.SkipWithError("OpenSSL could not sign");
  }
  benchmark::DoNotOptimize(sig);
  EVP_MD_CTX_free(ctx);
}

// Inputs of the sizes the boleta's signatures cover: SignedInfo and the timbre's DD.
const std::string kSignedInfoSized(560, 'i');
const std::string kDdSized(900, 'd');

// The argument is the size in bits of the second key: 512, the CAF's (what a boleta
// needs), or 2048, the certificate's again.
void BM_Limit_OpenSslTwoSignatures(benchmark::State& state) {
  const Pkey certificate = certificateKey();
  const Pkey second = state.range(0) == 512 ? cafKey() : certificateKey();
  for (auto _ : state) {
    signSha1(certificate.get(), kSignedInfoSized, state);
    signSha1(second.get(), kDdSized, state);
  }
}
BENCHMARK(BM_Limit_OpenSslTwoSignatures)->Arg(512)->Arg(2048)->Unit(benchmark::kMillisecond);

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
