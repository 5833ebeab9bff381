#pragma once
// How the catalogue page shows what it loaded: the category filter and the sort run
// over the loaded products at every display (never in the query), the category chips
// count the loaded pages, and the grid's columns follow its width.
#include "domain/catalog_entities.h"

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>

#include <optional>

namespace morvia {

enum class CatalogSort { nameAsc, priceAsc, priceDesc };
enum class CatalogViewMode { grid, list };

QString catalogSortLabel(CatalogSort sort);

// The products of the selected category (all without one), sorted. Names compare in
// lower case by character code, so accented initials sort after "z".
QList<ProductEntity> catalogShown(const QList<ProductEntity>& loaded, const std::optional<QString>& categoryId,
                                  CatalogSort sort);

struct CatalogChip {
  QString categoryId;
  QString label;  // the last level of the path, " · " and the count
};
// One chip per category of the loaded products, in the order of each one's first product.
QList<CatalogChip> catalogChips(const QList<ProductEntity>& loaded);

// The last level of a category path ("Bebidas / Jugos" gives "Jugos").
QString lastPathLevel(const QString& path);

// The line under the chips.
QString catalogResultsLine(const QList<ProductEntity>& loaded, int total, const std::optional<QString>& categoryId,
                           int shownCount);

// The grid's row fills its width exactly: a tile is a fraction of a pixel wide (107.2 at
// 600), and each tile's edges are rounded on their own, so the row's remainder is spread
// one pixel at a time across its tiles instead of piling up at its end.
struct CatalogGridGeometry {
  int columns = 3;
  double tileWidth = 0;
  double tileHeight = 0;
  static constexpr int kSpacing = 8;
  static constexpr int kPadding = 16;

  // Where tile `index` sits, in the grid's own coordinates (rows start half the
  // padding down).
  QRect tileRect(int index) const;
  // The grid's height for `rows` rows.
  int heightFor(int rows) const;
};
CatalogGridGeometry catalogGridGeometry(int width);

}  // namespace morvia
