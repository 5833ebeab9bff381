#pragma once
// Accent-insensitive search text, the same for what is stored and what is typed.
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia {

// Lower-cases the text (full Unicode) and replaces á à â ä ã å, é è ê ë, í ì î ï,
// ó ò ô ö õ, ú ù û ü, ñ and ç by their plain letter. Nothing else changes (no
// trimming, punctuation and other marks stay): "ÁRBOL Ñandú" -> "arbol nandu".
QString foldSearch(const QString& text);

// The words of the folded text, split on runs of white space, in order, repeats kept,
// no empty words.
QStringList searchWords(const QString& text);

// The optional parts of a product's search text; a null or empty text is left out.
struct ProductSearchParts {
  QString brand = {};
  QString sku = {};
  QString barcode = {};
};

// The folded search text stored with a product or service row: name, brand, SKU,
// barcode and category path, the non-empty ones joined by one blank.
// Call as productSearchText(name, path, {.brand = b, .barcode = c}).
QString productSearchText(const QString& name, const QString& categoryPath = QString(),
                          const ProductSearchParts& parts = {});

}  // namespace morvia
