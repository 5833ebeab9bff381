#pragma once
// OpenSSL 3 pieces the signer needs: a library context of its own (default and legacy
// providers, so RC2-40 certificate files open without touching the process's defaults),
// PKCS#12, PEM keys, RSA-SHA1 signatures and Base64.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include <openssl/evp.h>
#include <openssl/x509.h>

namespace taxsign {

struct PkeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct X509Free { void operator()(X509* x) const { X509_free(x); } };
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;

// While alive, OpenSSL calls on this thread use the signer's own library context; on exit
// the previous context comes back and the error queue is emptied (nothing leaks to the host).
class CryptoScope {
 public:
  CryptoScope();
  ~CryptoScope();
  CryptoScope(const CryptoScope&) = delete;
  CryptoScope& operator=(const CryptoScope&) = delete;

 private:
  OSSL_LIB_CTX* previous_ = nullptr;
};

std::string base64Encode(std::string_view bytes);
// Decodes Base64, ignoring white space; fails with a text naming `field`.
std::string base64Decode(std::string_view text, const std::string& field);

std::string sha1(std::string_view bytes);
// SHA-256 of the pieces one after the other, each preceded by its length (so no two
// different lists of pieces give the same input).
std::string sha256OfPieces(std::initializer_list<std::string_view> pieces);

struct Identity {
  Pkey key;
  Cert cert;
};
// Opens a PKCS#12 file. A wrong password and a damaged file give different texts; the
// password never appears in either.
Identity loadPkcs12(std::string_view der, const std::string& password);

Pkey loadPemPrivateKey(std::string_view pem);
Pkey rsaPublicKey(std::string_view modulus, std::string_view exponent);

// Big-endian bytes of an RSA key's modulus and public exponent.
std::string rsaModulus(EVP_PKEY* key);
std::string rsaExponent(EVP_PKEY* key);
bool isRsa(EVP_PKEY* key);

std::string certificateDer(X509* cert);

std::string signSha1(EVP_PKEY* key, std::string_view data);
bool verifySha1(EVP_PKEY* key, std::string_view data, std::string_view signature);

}  // namespace taxsign
