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

}  // namespace

QString foldSearch(const QString& text) {
  QString folded = text.toLower();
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
  QStringList present;
  for (const QString* part : {&name, &parts.brand, &parts.sku, &parts.barcode, &categoryPath}) {
    if (!part->isEmpty()) present.append(*part);
  }
  return foldSearch(present.join(QLatin1Char(' ')));
}

}  // namespace morvia
