#include "core/utils/search_text.h"

namespace morvia {

namespace {

// The plain letter for a folded one, or the character itself. Every letter of the table
// is in the Basic Multilingual Plane, so walking UTF-16 units gives the same result as
// walking code points: surrogate halves never match and pass through untouched.
char16_t foldChar(char16_t c) {
  switch (c) {
    case u'á': case u'à': case u'â': case u'ä': case u'ã': case u'å': return u'a';
    case u'é': case u'è': case u'ê': case u'ë': return u'e';
    case u'í': case u'ì': case u'î': case u'ï': return u'i';
    case u'ó': case u'ò': case u'ô': case u'ö': case u'õ': return u'o';
    case u'ú': case u'ù': case u'û': case u'ü': return u'u';
    case u'ñ': return u'n';
    case u'ç': return u'c';
    default: return c;
  }
}

// Lower case of a Latin-1 letter: A-Z and À-Þ but × move by 0x20, nothing else in the
// range has a lower-case form of its own.
char16_t latin1Lower(char16_t c) {
  if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<char16_t>(c + 0x20);
  return c;
}

}  // namespace

QString foldSearch(const QString& text) {
  // Shop texts are nearly always Latin-1: those are lowered and folded in one pass
  // without the full Unicode tables (every catalogue row is folded on each sync).
  const qsizetype n = text.size();
  const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
  QString folded(n, Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(folded.data());
  qsizetype i = 0;
  for (; i < n && in[i] < 0x100; ++i) out[i] = foldChar(latin1Lower(in[i]));
  if (i == n) return folded;
  folded = text.toLower();
  for (QChar& c : folded) c = QChar(foldChar(c.unicode()));
  return folded;
}

QStringList searchWords(const QString& text) {
  const QString folded = foldSearch(text);
  QStringList words;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= folded.size(); ++i) {
    const bool space = i == folded.size() || folded[i].isSpace();
    if (space && start >= 0) {
      words.append(folded.mid(start, i - start));
      start = -1;
    } else if (!space && start < 0) {
      start = i;
    }
  }
  return words;
}

QString productSearchText(const QString& name, const QString& categoryPath, const ProductSearchParts& parts) {
  const QString* order[] = {&name, &parts.brand, &parts.sku, &parts.barcode, &categoryPath};
  qsizetype size = 0;
  for (const QString* part : order) size += part->size() + 1;
  QString joined;
  joined.reserve(size);
  for (const QString* part : order) {
    if (part->isEmpty()) continue;
    if (!joined.isEmpty()) joined += QLatin1Char(' ');
    joined += *part;
  }
  return foldSearch(joined);
}

}  // namespace morvia
