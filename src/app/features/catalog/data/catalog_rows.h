#pragma once
// The catalogue's entities and the rows of the local replica, both ways, and the
// reads that turn a page of product rows into entities with a fixed number of queries.
#include "database/tables/schema.h"
#include "features/catalog/domain/catalog_records.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QMap>

#include <optional>

namespace morvia::db {
class SqliteConnection;
}

namespace morvia {

// A product from its row: every stored column (an empty barcode as absent), the brand
// name given, the category from the row's copies and no pack components yet.
ProductEntity productFromRow(const db::Product& row, const std::optional<QString>& brandName = std::nullopt);
// The row of a product the server answered with: every column present, the category's
// name, path and slug copied, both times the product's update time or `now`.
db::ProductsCompanion productRowFor(const ProductEntity& product, const QDateTime& now);
// The pack's components as rows (none for a product that is not a pack).
QList<db::ProductPackItemsCompanion> packItemRowsFor(const ProductEntity& product);

ServiceEntity serviceFromRow(const db::Service& row);
db::ServicesCompanion serviceRowFor(const ServiceEntity& service, const QDateTime& now);

BrandEntity brandFromRow(const db::Brand& row);
db::BrandsCompanion brandRowFor(const BrandEntity& brand, const QDateTime& now);

// Rows to entities on the worker's connection: one query for the names of every brand
// of the rows and one for the components of every pack among them, whatever their
// number. Order is kept.
QList<ProductEntity> productsFromRows(db::SqliteConnection& c, const QList<db::Product>& rows);

}  // namespace morvia
