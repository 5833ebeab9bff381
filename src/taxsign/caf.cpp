/*
 * Turns the bytes of a CAF file into a Caf with its folio range, its literal CAF element and a
 * matched RSA key pair, and checks RUTs. readCaf works on two views of the same bytes: the parsed
 * tree supplies the fields and keys, while the CAF element is cut from the raw text. The detected
 * encoding steers both the parser and the conversion of that cut to Latin-1. checkCafFor is the
 * separate step that ties a loaded CAF to one document, and both sides of its RUT comparison pass
 * through normalizeRut.
 */
#include "caf.h"

#include "errors.h"
#include "latin1.h"
#include "xml_util.h"

#include <cctype>

namespace taxsign {

namespace {

// The encoding a CAF file is written in: its declaration when it has one; otherwise UTF-8
// when the bytes are UTF-8, else ISO-8859-1 (files from the authority often carry Latin-1
// bytes without saying so).
std::string cafEncoding(const std::string& bytes) {
  // Only the first 200 bytes are searched for the declaration; one that ends later counts as
  // absent.
  const std::string head = bytes.substr(0, 200);
  const auto declEnd = head.find("?>");
  if (head.find("<?xml") != std::string::npos && declEnd != std::string::npos) {
    const std::string decl = head.substr(0, declEnd);
    const auto at = decl.find("encoding");
    const auto quote = at == std::string::npos ? std::string::npos : decl.find_first_of("\"'", at);
    if (quote != std::string::npos) {
      // The value must close with the same quote that opened it. The name comes back in upper
      // case, so encoding='iso-8859-1' gives ISO-8859-1 and readCaf can compare it directly.
      const auto close = decl.find(decl[quote], quote + 1);
      if (close != std::string::npos) {
        std::string enc = decl.substr(quote + 1, close - quote - 1);
        for (auto& c : enc) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return enc;
      }
    }
  }
  return isValidUtf8(bytes) ? "UTF-8" : "ISO-8859-1";
}

// Removes white space that stands alone between two tags; text inside elements stays.
std::string flattenBetweenTags(const std::string& xml) {
  std::string out;
  out.reserve(xml.size());
  std::size_t i = 0;
  while (i < xml.size()) {
    if (xml[i] == '>') {
      out.push_back('>');
      std::size_t j = i + 1;
      while (j < xml.size() && (xml[j] == ' ' || xml[j] == '\n' || xml[j] == '\r' || xml[j] == '\t')) ++j;
      // White space is dropped only when the next character opens a tag: "<A>\n <B> x</B>" becomes
      // "<A><B> x</B>". In the other branch the skipped run is copied back unchanged.
      if (j < xml.size() && xml[j] == '<') {
        i = j;
      } else {
        out.append(xml, i + 1, j - i - 1);
        i = j;
      }
      continue;
    }
    out.push_back(xml[i]);
    ++i;
  }
  return out;
}

std::int64_t parseInteger(const std::string& text, const std::string& field) {
  std::size_t used = 0;
  long long v = 0;
  try {
    // stoll stops at the first character that is not a digit, so "12a" yields 12 with used at 2.
    // The size comparison below turns that into an error, and the catch covers empty text and
    // values out of range.
    v = std::stoll(text, &used);
  } catch (const std::exception&) {
    fail("El CAF tiene un " + field + " que no es un número");
  }
  if (used != text.size()) fail("El CAF tiene un " + field + " que no es un número");
  return v;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string normalizeRut(const std::string& rut) {
  std::string out;
  for (const char c : rut) {
    if (c == '.' || c == ' ') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  const auto first = out.find_first_not_of('0');
  // A string made only of zeros is returned as it is, since stripping it would leave nothing.
  return first == std::string::npos ? out : out.substr(first);
}

bool isValidRut(const std::string& rut) {
  const std::string r = normalizeRut(rut);
  const auto dash = r.find('-');
  // Exactly one character must follow the dash, and one to nine digits must precede it.
  if (dash == std::string::npos || dash == 0 || dash + 2 != r.size() || dash > 9) return false;
  int sum = 0;
  int factor = 2;
  // Modulo 11 check, weighting the digits from the right by 2 to 7 and starting again at 2. For
  // 66666666-6 the weights add up to 32, the sum is 192, the remainder is 5, and 11 - 5 gives the
  // check digit 6. A result of 11 is written as 0 and 10 as K.
  for (std::size_t i = dash; i-- > 0;) {
    if (!std::isdigit(static_cast<unsigned char>(r[i]))) return false;
    sum += (r[i] - '0') * factor;
    factor = factor == 7 ? 2 : factor + 1;
  }
  const int rest = 11 - sum % 11;
  const char dv = rest == 11 ? '0' : rest == 10 ? 'K' : static_cast<char>('0' + rest);
  return r[dash + 1] == dv;
}

Caf readCaf(const std::string& fileBytes) {
  const std::string encoding = cafEncoding(fileBytes);
  XmlDoc doc = parseXmlSafely(fileBytes, encoding == "UTF-8" ? nullptr : encoding.c_str(), "El CAF");
  xmlNode* root = xmlDocGetRootElement(doc.get());
  xmlNode* cafNode = std::string(reinterpret_cast<const char*>(root->name)) == "AUTORIZACION" ? childElement(root, "CAF") : nullptr;
  xmlNode* da = childElement(cafNode, "DA");
  xmlNode* rng = childElement(da, "RNG");
  xmlNode* rsapk = childElement(da, "RSAPK");
  xmlNode* rsask = childElement(root, "RSASK");
  if (cafNode == nullptr || da == nullptr || rng == nullptr || rsapk == nullptr || rsask == nullptr) {
    fail("El CAF está incompleto: faltan AUTORIZACION/CAF/DA, RNG, RSAPK o RSASK");
  }

  Caf caf;
  caf.rutEmisor = trimmed(childText(da, "RE"));
  caf.tipoDte = static_cast<int>(parseInteger(trimmed(childText(da, "TD")), "tipo de documento (TD)"));
  caf.desde = parseInteger(trimmed(childText(rng, "D")), "folio inicial (D)");
  caf.hasta = parseInteger(trimmed(childText(rng, "H")), "folio final (H)");
  if (caf.desde > caf.hasta) fail("El CAF tiene un rango de folios vacío");

  // The CAF element goes into every timbre exactly as the authority wrote it, so it is
  // taken from the file's own bytes rather than re-serialised.
  const auto begin = fileBytes.find("<CAF");
  const auto endTag = fileBytes.find("</CAF>");
  // A second "<CAF" is refused because the text search could then cut a different element from the
  // one the tree supplied.
  if (begin == std::string::npos || endTag == std::string::npos || endTag < begin ||
      fileBytes.find("<CAF", begin + 4) != std::string::npos) {
    fail("El CAF está incompleto: no se encontró un único elemento CAF");
  }
  // The 6 is the length of "</CAF>", so the closing tag is part of the cut.
  std::string raw = fileBytes.substr(begin, endTag + 6 - begin);
  // Text declared as UTF-8 is converted; the Latin-1 names and US-ASCII need no conversion, since
  // ASCII bytes mean the same in Latin-1. Other encodings stop here.
  if (encoding == "UTF-8" || encoding == "UTF8") raw = toLatin1(raw, "CAF");
  else if (encoding != "ISO-8859-1" && encoding != "LATIN1" && encoding != "ISO_8859-1" && encoding != "US-ASCII") {
    fail("El CAF usa una codificación no soportada (" + encoding + ")");
  }
  caf.cafElement = flattenBetweenTags(raw);

  caf.publicKey = rsaPublicKey(base64Decode(childText(rsapk, "M"), "CAF RSAPK/M"),
                               base64Decode(childText(rsapk, "E"), "CAF RSAPK/E"));
  caf.privateKey = loadPemPrivateKey(trimmed(elementText(rsask)));
  // The timbre is signed with the private key while the CAF element inside it carries the public
  // one, so a mismatched pair would produce signatures that do not verify.
  if (rsaModulus(caf.privateKey.get()) != rsaModulus(caf.publicKey.get()) ||
      rsaExponent(caf.privateKey.get()) != rsaExponent(caf.publicKey.get())) {
    fail("La clave privada del CAF no corresponde a su clave pública");
  }
  return caf;
}

void checkCafFor(const Caf& caf, const std::string& rutEmisor, int tipoDte, std::int64_t folio) {
  if (normalizeRut(caf.rutEmisor) != normalizeRut(rutEmisor)) {
    fail("El CAF es del RUT " + caf.rutEmisor + " y no del emisor " + rutEmisor);
  }
  if (caf.tipoDte != tipoDte) {
    fail("El CAF es para documentos de tipo " + std::to_string(caf.tipoDte) + " y no de tipo " + std::to_string(tipoDte));
  }
  // Both ends belong to the range: with folios 1 to 50, folio 50 passes and 51 fails.
  if (folio < caf.desde || folio > caf.hasta) {
    fail("El folio " + std::to_string(folio) + " está fuera del rango del CAF (" + std::to_string(caf.desde) + " a " +
         std::to_string(caf.hasta) + ")");
  }
}

}  // namespace taxsign
