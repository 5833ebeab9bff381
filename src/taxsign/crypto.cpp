/*
 * Wraps OpenSSL for the signer: loading keys and certificates, SHA-1 and SHA-256 digests, RSA-SHA1
 * signatures, and a Base64 codec that needs no OpenSSL. Calls that take a null library context use
 * the thread's default, so a caller opens a CryptoScope first to have them run in the signer's
 * context with its providers. Loaded keys and certificates come back in owning pointers, whereas
 * functions taking a raw EVP_PKEY or X509 only borrow it. Loading, digest and signing errors go
 * through fail; verifySha1 reports its own as false.
 */
#include "crypto.h"

#include "errors.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

namespace taxsign {

namespace {

// Created once and never freed: keys made in it may outlive any one call.
OSSL_LIB_CTX* signerContext() {
  // The static initialiser runs once even when several threads arrive together. A failed creation
  // is remembered as null, and CryptoScope reports it.
  static OSSL_LIB_CTX* ctx = [] {
    OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
    if (c != nullptr) {
      // Loading any provider explicitly turns off OpenSSL's automatic loading of the default one,
      // so it has to be named here beside the legacy one.
      OSSL_PROVIDER_load(c, "default");
      // Without it many real certificate files (RC2-40) cannot be opened. When it is
      // missing, modern files still work and old ones fail with a clear text.
      OSSL_PROVIDER_load(c, "legacy");
    }
    return c;
  }();
  return ctx;
}

// Deleters that let unique_ptr release OpenSSL objects on each way out of a function.
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct CtxFree { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
struct P12Free { void operator()(PKCS12* p) const { PKCS12_free(p); } };
struct BnFree { void operator()(BIGNUM* b) const { BN_free(b); } };
using Bn = std::unique_ptr<BIGNUM, BnFree>;

std::string bnBytes(const BIGNUM* bn) {
  // BN_num_bytes counts no leading zero bytes, so equal numbers give equal strings however they
  // were encoded, which the key comparison in readCaf relies on.
  std::string out(static_cast<std::size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string rsaPart(EVP_PKEY* key, const char* name) {
  BIGNUM* bn = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &bn) != 1 || bn == nullptr) fail("No se pudo leer la clave RSA");
  // OpenSSL allocated this number because bn was null on entry; the owner frees it after the bytes
  // are copied.
  Bn owned(bn);
  return bnBytes(bn);
}

int b64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

CryptoScope::CryptoScope() {
  OSSL_LIB_CTX* ctx = signerContext();
  if (ctx == nullptr) fail("No se pudo iniciar la criptografía");
  // The default context is set per thread, so a scope must end on the thread where it began.
  // Nested scopes must end in reverse order, or an inner context would stay in place.
  previous_ = OSSL_LIB_CTX_set0_default(ctx);
}

CryptoScope::~CryptoScope() {
  OSSL_LIB_CTX_set0_default(previous_);
  ERR_clear_error();
}

std::string base64Encode(std::string_view bytes) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each group of three bytes, full or partial, takes four characters: 4 bytes need (4 + 2) / 3 *
  // 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One or two bytes remain, and the missing ones count as zero. "Ma" gives 0x4D6100, whose
    // first three 6-bit groups are 19, 22 and 4, so the result is "TWE=".
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string base64Decode(std::string_view text, const std::string& field) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  // acc collects 6 bits per character and bits counts those not yet written out. For "TWE=", T
  // leaves 6 bits, W makes 12 and yields "M" with 4 left, E makes 10 and yields "a" with 2 left.
  // Older bits shift off the top of acc without effect, because only the lowest ones are read.
  unsigned acc = 0;
  int bits = 0;
  int padding = 0;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (c == '=') { ++padding; continue; }
    const int v = b64Value(c);
    // Once an "=" has been seen, only more padding or white space may follow.
    if (v < 0 || padding > 0) fail("El campo " + field + " no es Base64 válido");
    acc = (acc << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xFF));
    }
  }
  // Six leftover bits mean a lone final character, which cannot hold a byte. Missing padding is
  // accepted, so "TWE" decodes like "TWE=".
  if (padding > 2 || bits >= 6) fail("El campo " + field + " no es Base64 válido");
  return out;
}

std::string sha1(std::string_view bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_MD* md_algo = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  if (md_algo == nullptr) fail("SHA-1 no está disponible");
  const int ok = EVP_Digest(bytes.data(), bytes.size(), md, &len, md_algo, nullptr);
  // Freed before the result is checked, so the failure path releases it too. The digest is
  // returned as raw bytes, not as hex text.
  EVP_MD_free(md_algo);
  if (ok != 1) fail("No se pudo calcular el resumen SHA-1");
  return std::string(reinterpret_cast<char*>(md), len);
}

std::string sha256OfPieces(std::initializer_list<std::string_view> pieces) {
  struct MdFree { void operator()(EVP_MD* m) const { EVP_MD_free(m); } };
  std::unique_ptr<EVP_MD, MdFree> md(EVP_MD_fetch(nullptr, "SHA256", nullptr));
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  // ok carries the first failure through the loop, so later updates are skipped and a single check
  // at the end is enough.
  bool ok = md && ctx && EVP_DigestInit_ex(ctx.get(), md.get(), nullptr) == 1;
  for (const std::string_view piece : pieces) {
    // The length is hashed as eight bytes in the machine's own byte order. It separates ("ab",
    // "c"), with lengths 2 and 1, from ("a", "bc"), with 1 and 2.
    const std::uint64_t size = piece.size();
    ok = ok && EVP_DigestUpdate(ctx.get(), &size, sizeof size) == 1 &&
         EVP_DigestUpdate(ctx.get(), piece.data(), piece.size()) == 1;
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!ok || EVP_DigestFinal_ex(ctx.get(), out, &len) != 1) fail("No se pudo calcular el resumen SHA-256");
  return std::string(reinterpret_cast<char*>(out), len);
}

Identity loadPkcs12(std::string_view der, const std::string& password) {
  // d2i_PKCS12 advances the pointer it is given, so it gets a copy.
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<PKCS12, P12Free> p12(d2i_PKCS12(nullptr, &p, static_cast<long>(der.size())));
  if (!p12) fail("El certificado no es un archivo PKCS#12 válido");
  // Checking the MAC before parsing is what tells a wrong password from a damaged file. A file
  // without a MAC skips this step, and its problems surface in PKCS12_parse.
  if (PKCS12_mac_present(p12.get()) && PKCS12_verify_mac(p12.get(), password.c_str(), static_cast<int>(password.size())) != 1) {
    // An empty password may be stored as "no password": give it one more chance.
    if (!(password.empty() && PKCS12_verify_mac(p12.get(), nullptr, 0) == 1)) {
      fail("La contraseña del certificado es incorrecta");
    }
  }
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  if (PKCS12_parse(p12.get(), password.c_str(), &key, &cert, nullptr) != 1) {
    EVP_PKEY_free(key);
    X509_free(cert);
    fail("No se pudo abrir el certificado PKCS#12 (cifrado no soportado o archivo dañado)");
  }
  // Ownership is taken before the checks, so a file holding only a key or only a certificate is
  // refused without leaking the part it has.
  Identity id{Pkey(key), Cert(cert)};
  if (!id.key || !id.cert) fail("El certificado PKCS#12 no trae la clave privada y el certificado");
  if (!isRsa(id.key.get())) fail("La clave del certificado no es RSA");
  if (X509_check_private_key(id.cert.get(), id.key.get()) != 1) fail("La clave del certificado no corresponde al certificado");
  return id;
}

Pkey loadPemPrivateKey(std::string_view pem) {
  // The BIO reads the caller's memory without copying it, so pem must stay alive until the key has
  // been parsed.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) fail("No se pudo leer la clave privada del CAF");
  // No password callback: a CAF key is never encrypted, and nothing may prompt on a terminal.
  Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, [](char*, int, int, void*) { return 0; }, nullptr));
  if (!key) fail("La clave privada del CAF (RSASK) no es válida");
  if (!isRsa(key.get())) fail("La clave privada del CAF no es RSA");
  return key;
}

Pkey rsaPublicKey(std::string_view modulus, std::string_view exponent) {
  // Both inputs are big-endian bytes, as base64Decode returns them for the CAF's M and E.
  Bn n(BN_bin2bn(reinterpret_cast<const unsigned char*>(modulus.data()), static_cast<int>(modulus.size()), nullptr));
  Bn e(BN_bin2bn(reinterpret_cast<const unsigned char*>(exponent.data()), static_cast<int>(exponent.size()), nullptr));
  if (!n || !e || BN_is_zero(n.get()) || BN_is_zero(e.get())) fail("La clave pública RSA no es válida");
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, n.get());
  OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, e.get());
  // The builder only refers to n and e until this call copies them into params, so both numbers
  // must still be alive here.
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  OSSL_PARAM_BLD_free(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
  EVP_PKEY* key = nullptr;
  const bool ok = ctx != nullptr && params != nullptr && EVP_PKEY_fromdata_init(ctx) == 1 &&
                  EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params) == 1;
  // The context and parameters are released before ok is tested, so success and failure share one
  // cleanup.
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  if (!ok) fail("La clave pública RSA no es válida");
  return Pkey(key);
}

std::string rsaModulus(EVP_PKEY* key) { return rsaPart(key, OSSL_PKEY_PARAM_RSA_N); }
std::string rsaExponent(EVP_PKEY* key) { return rsaPart(key, OSSL_PKEY_PARAM_RSA_E); }
bool isRsa(EVP_PKEY* key) { return EVP_PKEY_is_a(key, "RSA") == 1; }

std::string certificateDer(X509* cert) {
  unsigned char* buf = nullptr;
  // With a null buf, i2d_X509 allocates the output itself, and it must go back through
  // OPENSSL_free.
  const int len = i2d_X509(cert, &buf);
  if (len <= 0) fail("No se pudo leer el certificado");
  std::string out(reinterpret_cast<char*>(buf), static_cast<std::size_t>(len));
  OPENSSL_free(buf);
  return out;
}

std::string signSha1(EVP_PKEY* key, std::string_view data) {
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  std::size_t len = 0;
  if (!ctx || EVP_DigestSignInit_ex(ctx.get(), nullptr, "SHA1", nullptr, nullptr, key, nullptr) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    fail("No se pudo firmar con RSA-SHA1");
  }
  std::string sig(len, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                     reinterpret_cast<const unsigned char*>(data.data()), data.size()) != 1) {
    fail("No se pudo firmar con RSA-SHA1");
  }
  sig.resize(len);
  return sig;
}

bool verifySha1(EVP_PKEY* key, std::string_view data, std::string_view signature) {
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  // A setup failure gives the same false as a wrong signature, so callers cannot tell the two
  // apart.
  if (!ctx || EVP_DigestVerifyInit_ex(ctx.get(), nullptr, "SHA1", nullptr, nullptr, key, nullptr) != 1) return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

}  // namespace taxsign
