#include "core/utils/rut.h"

namespace morvia {

namespace {

// Text pasted from documents and web pages brings look-alikes of the separators: no-break
// and thin spaces, en and em dashes, the minus sign, full-width forms, invisible marks.
bool isSeparator(QChar c) {
  if (c == QLatin1Char('.') || c == QChar(0xFF0E)) return true;        // dot, full-width dot
  if (c.isSpace()) return true;                                        // every Unicode blank
  if (c.category() == QChar::Punctuation_Dash) return true;            // hyphen, en/em dash, ...
  switch (c.unicode()) {
    case 0x2212:  // minus sign
    case 0x00AD:  // soft hyphen
    case 0x200B:  // zero-width space
    case 0x2060:  // word joiner
    case 0xFEFF:  // zero-width no-break space
      return true;
    default:
      return false;
  }
}

}  // namespace

QString normalizeRut(const QString& text) {
  QString clean;
  clean.reserve(text.size());
  for (const QChar c : text)
    if (!isSeparator(c)) clean.append(c);
  clean = clean.toUpper();
  if (clean.size() < 4) return clean;
  return clean.left(clean.size() - 1) + QLatin1Char('-') + clean.right(1);
}

namespace {

// A body of one to nine digits without a leading zero, then one check character ("0" to
// "9" or "K"); the check character is not compared with the body here.
bool looksLikeRut(const QString& normalized) {
  QString clean = normalized;
  clean.remove(QLatin1Char('-'));
  const qsizetype bodyLength = clean.size() - 1;
  if (bodyLength < 1 || bodyLength > 9 || clean.at(0) == QLatin1Char('0')) return false;
  for (qsizetype i = 0; i < bodyLength; ++i)
    if (clean.at(i) < QLatin1Char('0') || clean.at(i) > QLatin1Char('9')) return false;
  const QChar check = clean.back();
  return (check >= QLatin1Char('0') && check <= QLatin1Char('9')) || check == QLatin1Char('K');
}

}  // namespace

std::optional<QString> rutCheckError(const QString& text) {
  const QString normalized = normalizeRut(text);
  if (normalized.isEmpty()) return std::nullopt;
  if (!looksLikeRut(normalized))
    return QStringLiteral("El RUT no es válido: escríbelo como ") + QLatin1String(kPersonRutExample) +
           QLatin1Char('.');
  if (!isValidRut(normalized)) return QStringLiteral("El RUT no es válido: revisa el dígito verificador.");
  return std::nullopt;
}

bool isValidRut(const QString& text) {
  QString clean = normalizeRut(text);
  clean.remove(QLatin1Char('-'));
  const qsizetype bodyLength = clean.size() - 1;
  if (bodyLength < 1 || bodyLength > 9 || clean.at(0) == QLatin1Char('0')) return false;
  int sum = 0;
  int factor = 2;
  for (qsizetype i = bodyLength - 1; i >= 0; --i) {
    const QChar c = clean.at(i);
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    sum += (c.unicode() - '0') * factor;
    factor = factor == 7 ? 2 : factor + 1;
  }
  const int rest = 11 - sum % 11;
  const QChar expected = rest == 11 ? QLatin1Char('0') : rest == 10 ? QLatin1Char('K') : QChar(u'0' + rest);
  return clean.back() == expected;
}

}  // namespace morvia
