#pragma once
// The folio authorisation file (CAF): read safely, checked against the document, and its
// CAF element kept as text for the timbre.
#include <cstdint>
#include <string>

#include "crypto.h"

namespace taxsign {

struct Caf {
  std::string rutEmisor;      // RE, as written
  int tipoDte = 0;            // TD
  std::int64_t desde = 0;     // RNG/D
  std::int64_t hasta = 0;     // RNG/H
  std::string cafElement;     // <CAF ...>...</CAF> in ISO-8859-1, white space between tags removed
  Pkey privateKey;            // RSASK
  Pkey publicKey;             // RSAPK (M, E)
};

// Reads a CAF from its file bytes. Refuses DOCTYPE/entities, a missing part, and a private
// key that does not match the public key it declares.
Caf readCaf(const std::string& fileBytes);

// Fails unless the CAF is the emitter's (RUT), of this document type, and covers the folio.
void checkCafFor(const Caf& caf, const std::string& rutEmisor, int tipoDte, std::int64_t folio);

// RUT without dots or leading zeros, with an upper-case check digit ("76.543.210-k" -> "76543210-K").
std::string normalizeRut(const std::string& rut);
// True when the RUT has the form digits-checkdigit and the check digit is right.
bool isValidRut(const std::string& rut);

}  // namespace taxsign
