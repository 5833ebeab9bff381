#pragma once
// Signing material made at test time with OpenSSL: CAF files around 512-bit exponent-3
// keys, a certificate in PKCS#12 (modern and RC2-40), and ready requests.
#include <string>

#include <nlohmann/json.hpp>

namespace taxsign_test {

using Json = nlohmann::ordered_json;

inline const std::string kRutEmisor = "76543210-3";
inline const std::string kOtherRut = "77777777-7";
inline const std::string kPassword = "Cl4ve-Secreta.2026";

struct CafOptions {
  std::string rut = kRutEmisor;
  int tipoDte = 39;
  long desde = 1;
  long hasta = 500;
  std::string prolog = "";  // placed after the XML declaration (a DOCTYPE, for refusals)
};

struct CafFile {
  std::string bytes;       // the file as written: ISO-8859-1 bytes, indented
  std::string modulus;     // RSAPK/M, Base64
  std::string exponent;    // RSAPK/E, Base64
};

// One key per document type and process; the file itself follows the options.
CafFile makeCaf(const CafOptions& options);

struct Certificate {
  std::string pfxModern;   // PKCS#12 with AES and PBKDF2
  std::string pfxRc2;      // PKCS#12 with RC2-40 for the certificate, as many real files
  std::string certPem;     // for xmlsec1 --trusted-pem
};
const Certificate& certificate();

std::string base64(const std::string& bytes);
std::string fromBase64(const std::string& text);
std::string utf8ToLatin1(const std::string& utf8);

// True when FRMT (Base64) is an RSA-SHA1 signature of `dd` by the key with modulus and
// exponent given in Base64.
bool verifyFrmt(const std::string& dd, const std::string& frmtB64, const std::string& modulusB64,
                const std::string& exponentB64);

// A boleta request of `lines` ordinary lines for folio `folio` (RC2-40 certificate when asked).
Json boletaRequest(int tipoDte, long folio, int lines = 2, bool rc2 = false);
// A factura / credit note request (a 61 gets one reference).
Json facturaRequest(int tipoDte, long folio, bool rc2 = false);

}  // namespace taxsign_test
