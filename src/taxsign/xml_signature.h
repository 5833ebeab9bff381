#pragma once
// The enveloped XML signature of a DTE: SHA-1 digest of the canonical Documento (inclusive
// C14N in its context), RSA-SHA1 over the canonical SignedInfo, and KeyInfo with the RSA
// key value and the certificate. Plus an independent check of a finished document.
#include <string>

#include "crypto.h"

namespace taxsign {

// The KeyInfo element of a signature by this certificate: its RSA key value and the
// certificate itself. The same for every document, so it is made once per certificate.
std::string keyInfoElement(const Identity& identity);

// The complete signed DTE in ISO-8859-1, declaration included, signed with `key`;
// `keyInfo` is keyInfoElement of the certificate that holds it.
std::string signDte(const std::string& documentoLatin1, const std::string& id, EVP_PKEY* key, const std::string& keyInfo);

// Re-reads a finished DTE and checks its digest and signature against `certKey`, and its
// FRMT against `cafPublicKey`. Fails with a clear text on any mismatch.
void verifySignedDte(const std::string& dteLatin1, EVP_PKEY* certKey, EVP_PKEY* cafPublicKey);

}  // namespace taxsign
