/*
 * Tests signing material in the order in which it can fail: Base64, PKCS#12 structure, password,
 * private key, certificate, their match, and validity at the given time. The first failed step
 * gives the text returned, and none means that all passed. OpenSSL works in a library context of
 * its own, made current for this thread only during the check.
 */
#include "features/dte/data/signer/signing_material_check.h"
#include "platform/background_pool.h"
#include "platform/future.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QByteArray>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

#include <ctime>
#include <memory>

namespace morvia {

namespace {

// Created once and never freed; the legacy provider opens the RC2-40 files many
// certificate authorities still hand out.
OSSL_LIB_CTX* materialContext() {
  // The static's initialisation is thread-safe, so parallel checks share one context. The default
  // provider is loaded by name because loading another one explicitly turns off its automatic
  // loading.
  static OSSL_LIB_CTX* ctx = [] {
    OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
    if (c) {
      OSSL_PROVIDER_load(c, "default");
      OSSL_PROVIDER_load(c, "legacy");
    }
    return c;
  }();
  return ctx;
}

// One deleter for all the OpenSSL types used below; for the chain it frees the certificates as
// well as the stack.
struct Freed {
  void operator()(BIO* b) const { BIO_free(b); }
  void operator()(PKCS12* p) const { PKCS12_free(p); }
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
  void operator()(X509* x) const { X509_free(x); }
  void operator()(STACK_OF(X509) * s) const { sk_X509_pop_free(s, X509_free); }
};

}  // namespace

std::optional<QString> signingMaterialProblem(const QString& pfxB64, const QString& password, const QDateTime& now) {
  // Outer whitespace is trimmed, but a foreign character inside aborts the decoding. Empty text
  // decodes without error, hence the separate test for no bytes.
  const auto decoded =
      QByteArray::fromBase64Encoding(pfxB64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) return QStringLiteral("el archivo del certificado no está en Base64");
  const QByteArray& der = decoded.decoded;
  // The parse below uses the default library context of this thread only.
  OSSL_LIB_CTX* previous = OSSL_LIB_CTX_set0_default(materialContext());
  // Declared before the OpenSSL objects, so it runs after they are freed, on each return path. It
  // also empties the thread's error queue, where a failed step would otherwise leave entries for
  // later OpenSSL calls.
  struct Restore {
    OSSL_LIB_CTX* previous;
    ~Restore() {
      OSSL_LIB_CTX_set0_default(previous);
      ERR_clear_error();
    }
  } restore{previous};

  std::unique_ptr<BIO, Freed> bio(BIO_new_mem_buf(der.constData(), static_cast<int>(der.size())));
  std::unique_ptr<PKCS12, Freed> p12(bio ? d2i_PKCS12_bio(bio.get(), nullptr) : nullptr);
  if (!p12) return QStringLiteral("el archivo no es un certificado PKCS#12");
  EVP_PKEY* rawKey = nullptr;
  X509* rawCert = nullptr;
  STACK_OF(X509)* rawChain = nullptr;
  const QByteArray pass = password.toUtf8();
  const int parsed = PKCS12_parse(p12.get(), pass.constData(), &rawKey, &rawCert, &rawChain);
  // Owned before the result is looked at, so that the early returns below free them.
  std::unique_ptr<EVP_PKEY, Freed> key(rawKey);
  std::unique_ptr<X509, Freed> cert(rawCert);
  std::unique_ptr<STACK_OF(X509), Freed> chain(rawChain);
  // Tested before the key, or a wrong password would be reported as a missing key.
  if (parsed != 1) return QStringLiteral("la contraseña no abre el certificado");
  if (!key) return QStringLiteral("el certificado no trae su clave privada");
  if (!cert) return QStringLiteral("el archivo no trae el certificado");
  if (X509_check_private_key(cert.get(), key.get()) != 1)
    return QStringLiteral("la clave privada no corresponde al certificado");
  std::time_t at = static_cast<std::time_t>(now.toSecsSinceEpoch());
  // X509_cmp_time: -1 when the certificate's time is earlier than `at`, 1 when later.
  if (X509_cmp_time(X509_get0_notBefore(cert.get()), &at) != -1)
    return QStringLiteral("el certificado aún no está vigente");
  // A comparison that fails gives 0, which both tests refuse.
  if (X509_cmp_time(X509_get0_notAfter(cert.get()), &at) != 1) return QStringLiteral("el certificado está vencido");
  return std::nullopt;
}

Future<std::optional<QString>> checkSigningMaterial(const QString& pfxB64, const QString& password,
                                                     const QDateTime& now) {
  // The arguments are captured by value because the caller's references may end before the worker
  // runs.
  return QtConcurrent::run(backgroundPool(), [pfxB64, password, now] { return signingMaterialProblem(pfxB64, password, now); });
}

}  // namespace morvia
