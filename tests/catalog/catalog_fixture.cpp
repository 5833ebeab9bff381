/*
 * Gives the catalogue tests a signed-in terminal, rows for its local database and messages for the
 * test server to answer with. The row builders feed the put methods, which write through the DAOs
 * and wait for the result. The message builders fill in usual values that a test then changes
 * where it matters. SetUp signs in a user of org "o1", the org that productRow and both message
 * builders also use, so their data belongs to that user's org.
 */
#include "catalog_fixture.h"

#include "core/grpc/grpc_providers.h"
#include "database/app_database.h"
#include "database/daos/brands_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"

namespace morvia::test {

namespace {
// One fixed time for all stored rows. It is a month before the update time of productItem, so a
// server product is newer than a stored one.
const QDateTime kStored(QDate(2026, 2, 1), QTime(8, 0));
}

// The sku follows from the id, "p1" giving "SKU-p1", the same way as in productItem, so a stored
// row and a server item with one id agree.
db::ProductsCompanion productRow(const QString& id, const QString& name, qint64 priceCents) {
  return db::ProductsCompanion{.id = id,
                               .orgId = QStringLiteral("o1"),
                               .sku = QStringLiteral("SKU-") + id,
                               .name = name,
                               .unitPriceCents = priceCents,
                               .active = true,
                               .createdAt = kStored,
                               .updatedAt = kStored};
}

db::BrandsCompanion brandRow(const QString& id, const QString& name, const QString& org, bool active) {
  return db::BrandsCompanion{.id = id, .orgId = org, .name = name, .active = active, .updatedAt = kStored};
}

db::ServicesCompanion serviceRow(const QString& id, const QString& name, const QString& org) {
  return db::ServicesCompanion{.id = id,
                               .orgId = org,
                               .name = name,
                               .unitPriceCents = qint64(5000),
                               .active = true,
                               .createdAt = kStored,
                               .updatedAt = kStored};
}

product::ProductItem productItem(const std::string& id, const std::string& name) {
  product::ProductItem p;
  p.set_id(id);
  p.set_org_id("o1");
  p.set_sku("SKU-" + id);
  p.set_name(name);
  // 1190 is 1000 net plus 19% tax; keep the two in step when changing one.
  p.set_unit_price_cents(1190);
  p.set_net_price_cents(1000);
  p.set_active(true);
  p.set_sale_type("unit");
  p.set_price_unit("unit");
  p.set_stock_unit("unit");
  p.set_sale_unit("unit");
  p.set_updated_at("2026-03-01T12:00:00Z");
  return p;
}

category::CategoryItem categoryItem(const std::string& id, const std::string& name, const std::string& parentId,
                                    int sortOrder) {
  category::CategoryItem c;
  c.set_id(id);
  c.set_org_id("o1");
  c.set_parent_id(parentId);
  c.set_name(name);
  // The slug is the id and the path is just the name, even when a parent is given.
  c.set_slug(id);
  c.set_path(name);
  c.set_sort_order(sortOrder);
  c.set_active(true);
  return c;
}

// Keeps the order of the list, so a test can check sorting as well as content.
QStringList idsOf(const QList<ProductEntity>& products) {
  QStringList ids;
  for (const auto& p : products) ids << p.id;
  return ids;
}

QStringList namesOf(const QList<CategoryNode>& nodes) {
  QStringList names;
  for (const auto& n : nodes) names << n.category.name;
  return names;
}

void CatalogFixture::SetUp() {
  TerminalScopeFixture::SetUp();
  // The channel is replaced before signing in, so that what is read from then on talks to the test
  // server.
  scope.overrideValue(grpcChannelProvider, server.channel());
  signInUser(QStringLiteral("o1"), QStringLiteral("u1"), QStringLiteral("Ana"));
}

void CatalogFixture::putProducts(const QList<db::ProductsCompanion>& rows) {
  // Waits for the write to end, so the rows are there when the test goes on. A failed ASSERT
  // leaves only this method, not the test that called it.
  const auto failure = failureOf(database().productsDao().upsertAll(rows));
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

void CatalogFixture::putPack(const QString& packId, const QList<std::pair<QString, double>>& components) {
  // All components go over in a single call, so pass the pack's full list each time.
  QList<db::ProductPackItemsCompanion> items;
  for (const auto& [id, quantity] : components)
    items.append({.packProductId = packId, .componentProductId = id, .quantity = quantity});
  ASSERT_FALSE(failureOf(database().productsDao().replacePackItems(packId, items)));
}

void CatalogFixture::putBrands(const QList<db::BrandsCompanion>& rows) {
  ASSERT_FALSE(failureOf(database().brandsDao().upsertAll(rows)));
}

void CatalogFixture::putServices(const QList<db::ServicesCompanion>& rows) {
  ASSERT_FALSE(failureOf(database().servicesDao().upsertAll(rows)));
}

}  // namespace morvia::test
