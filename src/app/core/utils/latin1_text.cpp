#include "core/utils/latin1_text.h"

namespace morvia {

namespace {

// Characters outside Latin-1 whose plain form the decomposition does not give.
char32_t plainFormOf(char32_t c) {
  switch (c) {
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
      return U'-';
    case 0x201A: case 0x201B: case 0x2032:
      return U'\'';
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033:
      return U'"';
    case 0x2039: return U'<';
    case 0x203A: return U'>';
    case 0x2044: case 0x2215: return U'/';
    case 0x2022: case 0x2027: case 0x2219: return U'.';
    case 0x2002: case 0x2003: case 0x2009: case 0x200A: case 0x202F: case 0x205F: case 0x3000:
      return U' ';
    default:
      return 0;
  }
}

char32_t printable(char32_t c) {
  switch (c) {
    case 0x2018: case 0x2019: case 0x00B4: return U'\'';
    case 0x00BB: return U'"';
    case 0x00A0: return U' ';
    case 0x2022: return U'.';
    default: break;
  }
  if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return U' ';
  if (c <= 0xFF) return c;
  if (const char32_t plain = plainFormOf(c)) return plain;
  // Letters with marks outside Latin-1 ("ő", "ş"): their base letter, when the
  // compatibility decomposition leads to exactly one printable character.
  const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_KD);
  QString kept;
  for (const QChar ch : decomposed) {
    if (ch.category() != QChar::Mark_NonSpacing) kept += ch;
  }
  const QString composed = kept.normalized(QString::NormalizationForm_C);
  if (composed.size() == 1 && composed.at(0).unicode() >= 0x20 && composed.at(0).unicode() <= 0xFF &&
      !(composed.at(0).unicode() >= 0x7F && composed.at(0).unicode() < 0xA0))
    return printable(composed.at(0).unicode());
  return U'?';
}

}  // namespace

QString toLatin1Text(const QString& text) {
  QString out;
  out.reserve(text.size());
  // A lone surrogate reads as U+FFFD, which becomes "?".
  for (const char32_t c : text.toUcs4()) out += QChar(static_cast<char16_t>(printable(c)));
  return out;
}

}  // namespace morvia
