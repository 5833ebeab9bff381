/*
 * Converts between rows of the local database and entities. Reading caps the display texts and
 * rebuilds a category from the copies its row carries; writing spreads the category into those
 * copies again and fills a missing update time with the caller's clock. Most functions handle a
 * single record and need no connection. The exception is the list mapping, which first collects
 * the brand and pack ids of all rows, then fetches names and components with one DAO call each,
 * and last builds the products in row order.
 */
#include "features/catalog/data/catalog_rows.h"

#include "core/utils/wire_text.h"
#include "database/daos/brands_dao.h"
#include "database/daos/products_dao.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

namespace morvia {

namespace {

// A text of the local catalogue is what a pull stored, as long as the server sent it:
// capped as the server's answers are, so a name of a megabyte costs a view its head only.
QString storedName(const QString& text) { return cappedPlainText(text); }
// Absent stays absent, and an empty text stays present.
std::optional<QString> storedName(const std::optional<QString>& text) {
  return text ? std::optional<QString>(cappedPlainText(*text)) : std::nullopt;
}

// The category a row's copies describe: its path falls back to its name (a pulled row
// whose category came without a path keeps an empty one).
std::optional<CategoryEntity> categoryFromCopies(const std::optional<QString>& id, const std::optional<QString>& name,
                                                 const std::optional<QString>& slug,
                                                 const std::optional<QString>& path) {
  // The id alone decides: a name, slug or path without an id gives no category.
  if (!id) return std::nullopt;
  // Only id, name, slug and path are filled in; the parent, sort order and other fields keep the
  // entity's defaults because they are not passed in.
  CategoryEntity c;
  c.id = *id;
  c.name = storedName(name.value_or(QString()));
  c.slug = storedName(slug.value_or(QString()));
  // With the name "Drinks", an empty or absent path becomes "Drinks", while "Food/Drinks" stays as
  // it is. The name has to be set before this line.
  c.path = path && !path->isEmpty() ? storedName(*path) : c.name;
  return c;
}

// Reads one field of an optional category through a member pointer, so name, path and slug share
// the same handling of absence.
template <class T>
std::optional<T> copyOf(const std::optional<CategoryEntity>& category, T CategoryEntity::*field) {
  // No category leaves the column absent, whereas a category with an empty path stores a present
  // empty text; categoryFromCopies treats both as a missing path.
  if (!category) return std::nullopt;
  return (*category).*field;
}

QDateTime stamp(const std::optional<QDateTime>& updatedAt, const QDateTime& now) { return updatedAt.value_or(now); }

}  // namespace

// The row holds only the brand's id, so the caller has to look up the name. Pack components are
// not filled in here either; productsFromRows adds them.
ProductEntity productFromRow(const db::Product& r, const std::optional<QString>& brandName) {
  ProductEntity p;
  p.id = r.id;
  p.orgId = r.orgId;
  p.sku = storedName(r.sku);
  p.name = storedName(r.name);
  // A stored empty barcode reads as absent, as it does in a server message.
  if (r.barcode && !r.barcode->isEmpty()) p.barcode = r.barcode;
  p.brandId = r.brandId;
  p.brand = storedName(brandName);
  p.unitPriceCents = r.unitPriceCents;
  p.netPriceCents = r.netPriceCents;
  p.costCents = r.costCents;
  p.taxRatePct = r.taxRatePct;
  p.isTaxExempt = r.isTaxExempt;
  p.isPack = r.isPack;
  p.saleType = r.saleType;
  p.priceUnit = r.priceUnit;
  p.stockUnit = r.stockUnit;
  p.saleUnit = r.saleUnit;
  p.scalePlu = r.scalePlu;
  p.isPinned = r.isPinned;
  p.minSaleQty = r.minSaleQty;
  p.categoryId = r.categoryId;
  p.category = categoryFromCopies(r.categoryId, r.categoryName, r.categorySlug, r.categoryPath);
  p.imagePath = r.imagePath;
  p.active = r.active;
  p.updatedAt = r.updatedAt;
  return p;
}

db::ProductsCompanion productRowFor(const ProductEntity& p, const QDateTime& now) {
  // The server's update time wins; `now` is used only when the answer had none that could be read.
  const QDateTime at = stamp(p.updatedAt, now);
  // The brand's name is left out and looked up again at each read, while the category's name, path
  // and slug are copied into the row. Pack components go to their own table through
  // packItemRowsFor.
  return db::ProductsCompanion{.id = p.id,
                               .orgId = p.orgId,
                               .sku = p.sku,
                               .name = p.name,
                               .barcode = p.barcode,
                               .brandId = p.brandId,
                               .unitPriceCents = qint64(p.unitPriceCents),
                               .netPriceCents = qint64(p.netPriceCents),
                               .costCents = qint64(p.costCents),
                               .taxRatePct = p.taxRatePct,
                               .isTaxExempt = p.isTaxExempt,
                               .isPack = p.isPack,
                               .saleType = p.saleType,
                               .priceUnit = p.priceUnit,
                               .stockUnit = p.stockUnit,
                               .saleUnit = p.saleUnit,
                               .scalePlu = p.scalePlu,
                               .isPinned = p.isPinned,
                               .minSaleQty = p.minSaleQty,
                               .categoryId = p.categoryId,
                               .categoryName = copyOf(p.category, &CategoryEntity::name),
                               .categoryPath = copyOf(p.category, &CategoryEntity::path),
                               .categorySlug = copyOf(p.category, &CategoryEntity::slug),
                               .imagePath = p.imagePath,
                               .active = p.active,
                               .createdAt = at,
                               .updatedAt = at};
}

QList<db::ProductPackItemsCompanion> packItemRowsFor(const ProductEntity& p) {
  QList<db::ProductPackItemsCompanion> rows;
  // A product that is no pack gives no rows even if it still lists components, so replacing with
  // this result does not store them.
  if (!p.isPack) return rows;
  rows.reserve(p.packItems.size());
  // A pack P of two A and one B gives the rows (P, A, 2) and (P, B, 1).
  for (const PackComponentEntity& c : p.packItems)
    rows.append(db::ProductPackItemsCompanion{.packProductId = p.id, .componentProductId = c.productId, .quantity = c.quantity});
  return rows;
}

ServiceEntity serviceFromRow(const db::Service& r) {
  ServiceEntity s;
  s.id = r.id;
  s.orgId = r.orgId;
  s.name = storedName(r.name);
  // An empty description reads as absent; a present one is cut at its own limit, kServerNoteLimit,
  // instead of the default used for names.
  if (r.description && !r.description->isEmpty()) s.description = cappedPlainText(*r.description, kServerNoteLimit);
  s.unitPriceCents = r.unitPriceCents;
  s.netPriceCents = r.netPriceCents;
  s.taxRatePct = r.taxRatePct;
  s.pricingMode = r.pricingMode;
  s.minDurationHours = r.minDurationHours;
  s.categoryId = r.categoryId;
  s.category = categoryFromCopies(r.categoryId, r.categoryName, r.categorySlug, r.categoryPath);
  s.active = r.active;
  s.updatedAt = r.updatedAt;
  return s;
}

// Follows productRowFor: the category is flattened into copies that serviceFromRow later puts
// together again, and a missing update time becomes `now`.
db::ServicesCompanion serviceRowFor(const ServiceEntity& s, const QDateTime& now) {
  const QDateTime at = stamp(s.updatedAt, now);
  return db::ServicesCompanion{.id = s.id,
                               .orgId = s.orgId,
                               .name = s.name,
                               .description = s.description,
                               .unitPriceCents = qint64(s.unitPriceCents),
                               .netPriceCents = qint64(s.netPriceCents),
                               .taxRatePct = s.taxRatePct,
                               .pricingMode = s.pricingMode,
                               .minDurationHours = s.minDurationHours,
                               .categoryId = s.categoryId,
                               .categoryName = copyOf(s.category, &CategoryEntity::name),
                               .categoryPath = copyOf(s.category, &CategoryEntity::path),
                               .categorySlug = copyOf(s.category, &CategoryEntity::slug),
                               .active = s.active,
                               .createdAt = at,
                               .updatedAt = at};
}

BrandEntity brandFromRow(const db::Brand& r) {
  return BrandEntity{.id = r.id, .orgId = r.orgId, .name = storedName(r.name), .imagePath = r.imagePath, .active = r.active,
                     .updatedAt = r.updatedAt};
}

// The stored name is the entity's own; the cap for display is applied when brandFromRow reads it
// back.
db::BrandsCompanion brandRowFor(const BrandEntity& b, const QDateTime& now) {
  return db::BrandsCompanion{.id = b.id,
                             .orgId = b.orgId,
                             .name = b.name,
                             .imagePath = b.imagePath,
                             .active = b.active,
                             .updatedAt = stamp(b.updatedAt, now)};
}

// The two lookups serve the whole list, so their number does not grow with the rows. Order and
// length of the result match `rows`, which getProduct relies on when it takes the first element.
QList<ProductEntity> productsFromRows(db::SqliteConnection& c, const QList<db::Product>& rows) {
  // A set, because products often share a brand: three rows with brands X, X and Y ask for two
  // names. Rows without a brand add nothing.
  QSet<QString> brandIds;
  QStringList packIds;
  for (const db::Product& r : rows) {
    if (r.brandId) brandIds.insert(*r.brandId);
    if (r.isPack) packIds.append(r.id);
  }
  const QMap<QString, QString> brandNames = db::BrandsDao::namesByIds(c, brandIds);
  // Groups the components of all packs by pack id, so each product below finds its own with one
  // hash lookup; within a pack they keep the order the DAO returned.
  QHash<QString, QList<PackComponentEntity>> components;
  for (const db::ProductPackItem& item : db::ProductsDao::packItemsForAll(c, packIds))
    components[item.packProductId].append(PackComponentEntity{item.componentProductId, item.quantity});

  QList<ProductEntity> products;
  products.reserve(rows.size());
  for (const db::Product& r : rows) {
    std::optional<QString> brand;
    // A brand id without a local brand row leaves the name absent, but the product keeps the id.
    if (r.brandId)
      if (auto it = brandNames.constFind(*r.brandId); it != brandNames.constEnd()) brand = *it;
    ProductEntity p = productFromRow(r, brand);
    // A pack without stored components gets an empty list. The flag matters because components can
    // remain in their table after a product row was deleted, and only packs were looked up above.
    if (p.isPack) p.packItems = components.value(p.id);
    products.append(std::move(p));
  }
  return products;
}

}  // namespace morvia
