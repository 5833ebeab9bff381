/*
 * Converts text between UTF-8 and ISO-8859-1 and prepares it for XML. decodeOne is the single
 * UTF-8 decoder: toLatin1 turns its failures into messages naming the field, and isValidUtf8 into
 * a plain false. xmlText chains conversion, cut and escape for request text.
 */
#include "latin1.h"

#include "errors.h"

#include <cstdio>

namespace taxsign {

namespace {

// Decodes one UTF-8 sequence starting at `i`; returns the code point or -1 when malformed.
long decodeOne(std::string_view s, std::size_t& i) {
  // The caller guarantees i < s.size(). On failure i stays where it was; on success it moves past
  // the sequence.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int extra = 0;
  long cp = 0;
  if (b0 < 0x80) { ++i; return b0; }
  if ((b0 & 0xE0) == 0xC0) { extra = 1; cp = b0 & 0x1F; }
  else if ((b0 & 0xF0) == 0xE0) { extra = 2; cp = b0 & 0x0F; }
  else if ((b0 & 0xF8) == 0xF0) { extra = 3; cp = b0 & 0x07; }
  else return -1;
  // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
  // is malformed, not an overrun.
  if (i + static_cast<std::size_t>(extra) >= s.size()) return -1;
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Smallest code point allowed for each number of continuation bytes. It rejects overlong forms:
  // C0 80 decodes to 0, below 0x80.
  static const long kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::string codePointText(long cp) {
  char buf[24];  // "U+" and up to 16 hex digits: no truncation whatever the long holds
  std::snprintf(buf, sizeof buf, "U+%04lX", cp);
  return buf;
}

}  // namespace

std::string toLatin1(std::string_view utf8, const std::string& field) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // decodeOne moves i, so the start is kept to quote the offending character in the message.
    const std::size_t start = i;
    const long cp = decodeOne(utf8, i);
    if (cp < 0) fail("El campo " + field + " no es texto UTF-8 válido");
    if (cp > 0xFF) {
      fail("El campo " + field + " contiene el carácter \"" + std::string(utf8.substr(start, i - start)) + "\" (" +
           codePointText(cp) + "), que no existe en ISO-8859-1");
    }
    const bool control = cp < 0x20 ? (cp != '\t' && cp != '\n' && cp != '\r') : (cp >= 0x7F && cp <= 0x9F);
    if (control) fail("El campo " + field + " contiene un carácter de control (" + codePointText(cp) + ")");
    // Code points up to 0xFF equal their Latin-1 byte.
    out.push_back(static_cast<char>(cp));
  }
  return out;
}

std::string latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size() + latin1.size() / 8);
  for (const char c : latin1) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out.push_back(c);
    } else {
      // F1 (ñ) gives C0 | 3 = C3 and then 80 | 31 = B1.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return out;
}

bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (decodeOne(bytes, i) < 0) return false;
  }
  return true;
}

std::string cutChars(const std::string& latin1, std::size_t maxChars) {
  return latin1.size() <= maxChars ? latin1 : latin1.substr(0, maxChars);
}

std::string xmlEscape(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      // A parser turns a literal carriage return into a line feed, so it is written as a character
      // reference to survive reading.
      case '\r': out += "&#13;"; break;
      case '"':
        if (attribute) out += "&quot;";
        else out.push_back(c);
        break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::string xmlText(std::string_view utf8, const std::string& field, std::size_t maxChars) {
  // Cutting before escaping keeps entities whole and counts them as one character: "A&B C" cut to
  // 3 becomes "A&amp;B". Conversion checks the whole text, including what is then cut off.
  return xmlEscape(cutChars(toLatin1(utf8, field), maxChars));
}

}  // namespace taxsign
