/*
 * Turns the loaded products into what the catalogue shows: the filtered and sorted list, the
 * category chips, the results line and the pixel geometry of the grid. The functions keep no
 * state, so a display can call them again at will. Categories are matched by id, and the chips and
 * the results line print the last level of their path. The geometry is worked out from the width
 * first; tile positions and grid height then derive from its columns and tile size.
 */
#include "features/catalog/presentation/pages/catalog_view.h"
#include "core/utils/number_text.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace morvia {

QString catalogSortLabel(CatalogSort sort) {
  switch (sort) {
    case CatalogSort::nameAsc: return QStringLiteral("Nombre A–Z");
    case CatalogSort::priceAsc: return QStringLiteral("Precio ↑");
    case CatalogSort::priceDesc: return QStringLiteral("Precio ↓");
  }
  return {};
}

QList<ProductEntity> catalogShown(const QList<ProductEntity>& loaded, const std::optional<QString>& categoryId,
                                  CatalogSort sort) {
  QList<ProductEntity> shown;
  shown.reserve(loaded.size());
  for (const auto& p : loaded)
    if (!categoryId || (p.category && p.category->id == *categoryId)) shown.append(p);
  // Equal names or prices keep the order they were loaded in, so that the same products
  // come out in the same order at every display (a turn of "load more" then keeps the
  // tiles above the new page).
  QList<qsizetype> order(shown.size());
  std::iota(order.begin(), order.end(), qsizetype(0));
  switch (sort) {
    case CatalogSort::nameAsc: {
      // Lowered once per product instead of at each comparison. keys[i] belongs to shown[i]: both
      // stay in load order while the sort rearranges the indices alone.
      QList<QString> keys;
      keys.reserve(shown.size());
      for (const auto& p : shown) keys.append(p.name.toLower());
      std::sort(order.begin(), order.end(), [&keys = std::as_const(keys)](qsizetype a, qsizetype b) {
        const int byName = QString::compare(keys[a], keys[b], Qt::CaseSensitive);
        return byName != 0 ? byName < 0 : a < b;
      });
      break;
    }
    case CatalogSort::priceAsc:
    case CatalogSort::priceDesc: {
      const bool ascending = sort == CatalogSort::priceAsc;
      std::sort(order.begin(), order.end(), [&shown = std::as_const(shown), ascending](qsizetype a, qsizetype b) {
        const qint64 pa = shown[a].unitPriceCents, pb = shown[b].unitPriceCents;
        if (pa != pb) return ascending ? pa < pb : pa > pb;
        return a < b;
      });
      break;
    }
  }
  QList<ProductEntity> sorted;
  sorted.reserve(shown.size());
  // `order` holds each index once, so no product is moved from twice.
  for (const qsizetype i : order) sorted.append(std::move(shown[i]));
  return sorted;
}

// The separator includes its spaces, so "A/B" stays one level. split() gives at least one element
// even for an empty path, which last() needs.
QString lastPathLevel(const QString& path) { return path.split(QStringLiteral(" / ")).last(); }

QList<CatalogChip> catalogChips(const QList<ProductEntity>& loaded) {
  // QHash keeps no order, so this list remembers when each id first came up: products of
  // categories B, A, B give B with 2, then A with 1.
  QList<std::pair<QString, QString>> order;  // id, path
  QHash<QString, int> counts;
  for (const auto& p : loaded) {
    if (!p.category) continue;
    const QString& id = p.category->id;
    auto it = counts.find(id);
    if (it == counts.end()) {
      counts.insert(id, 1);
      order.append({id, p.category->path});
    } else {
      ++*it;
    }
  }
  QList<CatalogChip> chips;
  for (const auto& [id, path] : order)
    chips.append({id, lastPathLevel(path) + QStringLiteral(" · ") + countNumber(counts.value(id))});
  return chips;
}

QString catalogResultsLine(const QList<ProductEntity>& loaded, int total, const std::optional<QString>& categoryId,
                           int shownCount) {
  if (categoryId) {
    const CategoryEntity* found = nullptr;
    for (const auto& p : loaded)
      if (p.category && p.category->id == *categoryId) {
        found = &*p.category;
        break;
      }
    if (!found && !loaded.isEmpty() && loaded.first().category) found = &*loaded.first().category;
    if (found) return countNumber(shownCount) + QStringLiteral(" en ") + lastPathLevel(found->path);
  }
  // With 40 of 120 loaded the line carries both numbers; with everything loaded, the total alone.
  if (loaded.size() < total)
    return countNumber(loaded.size()) + QStringLiteral(" de ") +
           countText(total, QStringLiteral("producto cargado"), QStringLiteral("productos cargados"));
  return countText(total, QStringLiteral("producto"), QStringLiteral("productos"));
}

CatalogGridGeometry catalogGridGeometry(int width) {
  CatalogGridGeometry g;
  g.columns = width < 600 ? 3 : (width < 1024 ? 5 : 7);
  // Three columns use 48 pixels for padding and spacing, so a narrower grid would get a negative
  // tile width without the clamp.
  g.tileWidth = std::max(
      0.0, double(width - 2 * CatalogGridGeometry::kPadding - (g.columns - 1) * CatalogGridGeometry::kSpacing) /
               g.columns);
  g.tileHeight = g.tileWidth + 146;
  return g;
}

namespace {
int roundedEdge(double at) { return static_cast<int>(std::lround(at)); }
}  // namespace

int CatalogGridGeometry::heightFor(int rows) const {
  if (rows <= 0) return 0;
  // At width 600 a tile is 253.2 high, so two rows give 16 + round(514.4) = 530. tileRect ends the
  // second row at 522, which leaves half the padding below.
  return kPadding + roundedEdge(rows * tileHeight + (rows - 1) * kSpacing);
}

QRect CatalogGridGeometry::tileRect(int index) const {
  const int column = index % columns;
  const int row = index / columns;
  const double left = column * (tileWidth + kSpacing);
  const int x = kPadding + roundedEdge(left);
  // The width is the difference of two rounded edges. At 600 the tiles start at 16, 131, 246, 362
  // and 477 and are 107, 107, 108, 107 and 107 wide, with 8 between them.
  const int right = kPadding + roundedEdge(left + tileWidth);
  const double top = row * (tileHeight + kSpacing);
  const int y = kPadding / 2 + roundedEdge(top);
  const int bottom = kPadding / 2 + roundedEdge(top + tileHeight);
  return QRect(x, y, right - x, bottom - y);
}

}  // namespace morvia
