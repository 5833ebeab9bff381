/*
 * Turns a sign request into a finished document in a fixed order. The cached certificate and CAF
 * are checked first, then totals, document text and signature are built from them. Nothing is
 * returned until the signed bytes have been read back and verified, and any failed check leaves
 * through fail with a Spanish text.
 */
#include "signer.h"

#include "caf.h"
#include "crypto.h"
#include "document_xml.h"
#include "errors.h"
#include "latin1.h"
#include "material_cache.h"
#include "xml_signature.h"

#include <ctime>

namespace taxsign {

namespace {

// Local time with no zone offset, 19 characters such as 2024-03-05T09:07:02; localtime_r writes to
// the local struct, so concurrent signings share no buffer.
std::string localTimestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &local);
  return buf;
}

void checkCertificateDates(X509* cert) {
  if (X509_cmp_current_time(X509_get0_notBefore(cert)) > 0) fail("El certificado todavía no es válido");
  if (X509_cmp_current_time(X509_get0_notAfter(cert)) < 0) fail("El certificado está vencido");
}

}  // namespace

std::string signDocument(const SignRequest& request) {
  CryptoScope scope;
  const DocumentInput& doc = request.document;
  MaterialCache& cache = MaterialCache::shared();
  // Held for the whole signing: material replaced meanwhile by another thread stays alive.
  const std::shared_ptr<const OpenedIdentity> opened = cache.identity(request.pfxDer, request.password);
  const Identity& identity = opened->identity;
  // Checked on each call, because an identity kept in the cache can expire between two signings.
  checkCertificateDates(identity.cert.get());
  const std::shared_ptr<const Caf> caf = cache.caf(request.cafBytes);
  checkCafFor(*caf, doc.emisor.rut, doc.tipoDte, doc.folio);
  const Totals totals = computeTotals(doc);
  const std::string documento = buildDocumento(doc, totals, *caf, localTimestamp());
  const std::string dte = signDte(documento, documentId(doc), identity.key.get(), opened->keyInfo);
  // A wrong document must never leave the terminal as if it were good.
  verifySignedDte(dte, identity.key.get(), caf->publicKey.get());
  return latin1ToUtf8(dte);
}

}  // namespace taxsign
