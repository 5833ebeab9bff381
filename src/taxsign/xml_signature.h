#pragma once
// The enveloped XML signature of a DTE: SHA-1 digest of the canonical Documento (inclusive
// C14N in its context), RSA-SHA1 over the canonical SignedInfo, and KeyInfo with the RSA
// key value and the certificate. Plus an independent check of a finished document.
#include <string>

#include "crypto.h"

namespace taxsign {

// The complete signed DTE in ISO-8859-1, declaration included.
std::string signDte(const std::string& documentoLatin1, const std::string& id, const Identity& identity);

// Re-reads a finished DTE and checks its digest and signature against `certKey`, and its
// FRMT against `cafPublicKey`. Fails with a clear text on any mismatch.
void verifySignedDte(const std::string& dteLatin1, EVP_PKEY* certKey, EVP_PKEY* cafPublicKey);

}  // namespace taxsign
