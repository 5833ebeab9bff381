#pragma once
// The C interface of libtaxsign. Every function takes a NUL-terminated UTF-8 JSON request
// and returns a NUL-terminated UTF-8 JSON answer allocated by the library, which the
// caller hands back to FreeCString. No exception crosses this interface: every failure is
// {"ok":false,"error":"<texto en español>"}.
#define TAXSIGN_EXPORT __attribute__((visibility("default")))

extern "C" {
TAXSIGN_EXPORT char* FirmarBoleta(const char* requestJson);
TAXSIGN_EXPORT char* FirmarFactura(const char* requestJson);
TAXSIGN_EXPORT char* GenerarTimbre(const char* requestJson);
TAXSIGN_EXPORT char* ImprimirFactura(const char* requestJson);
TAXSIGN_EXPORT void FreeCString(char* answer);
}
