/*
 * Fills the test database through the same DAOs the application code uses, and keeps a session
 * signed in so that lookups have an organisation to filter by. SetUp must run first, since it
 * creates the shared database handle and the session; after that a test adds products, services,
 * price list entries and completed sales in whatever mix it needs. Row times come from the fixed
 * at(1), so they do not depend on the clock.
 */
#include "pos_catalog_fixture.h"

#include "database/daos/local_sales_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/daos/services_dao.h"

namespace morvia::test {

using namespace morvia::db;
using db::test::get;

// The base SetUp comes first because db_ is read on the next line.
void PosCatalogTest::SetUp() {
  DbTest::SetUp();
  // The empty deleter makes this a borrowed handle: db_ remains the owner, and releasing the last
  // shared copy must not delete the database a second time.
  database = std::shared_ptr<AppDatabase>(db_.get(), [](AppDatabase*) {});
  // The lambda hands out the address of a fixture member, so the session must not be used after
  // the fixture is gone.
  session = std::make_shared<SessionNotifier>(std::make_shared<SessionLocalDatasource>([this] { return &preferences; }));
  session->build();
  signInto(QStringLiteral("o1"));
}

void PosCatalogTest::signInto(const QString& org) {
  AuthSession s;
  s.orgId = org;
  s.sessionToken = QStringLiteral("tok");
  s.userId = QStringLiteral("u1");
  session->save(s);
}

// The explicit QList picks the other overload; passing rows on as it is would call this one again
// without end.
void PosCatalogTest::putProducts(std::initializer_list<CatalogProduct> rows) { putProducts(QList<CatalogProduct>(rows)); }

// Writes are upserts that set each listed column, defaults included. Putting an id again with only
// its id therefore also unpins it and resets its name and price.
void PosCatalogTest::putProducts(const QList<CatalogProduct>& rows) {
  QList<ProductsCompanion> list;
  for (const CatalogProduct& p : rows) {
    ProductsCompanion c;
    c.id = p.id;
    c.orgId = p.org;
    // Without a sku the id in capitals stands in, so p1 gets P1.
    c.sku = p.sku.value_or(p.id.toUpper());
    c.name = p.name.isEmpty() ? QStringLiteral("Producto ") + p.id : p.name;
    c.barcode = p.barcode;
    c.unitPriceCents = p.priceCents;
    c.active = p.active;
    c.isPinned = p.pinned;
    c.scalePlu = p.scalePlu;
    c.categoryId = p.categoryId;
    c.categoryName = p.categoryName;
    c.categoryPath = p.categoryPath;
    c.createdAt = at(1);
    c.updatedAt = at(1);
    list << c;
  }
  get(db().productsDao().upsertAll(list));
}

void PosCatalogTest::putServices(std::initializer_list<CatalogService> rows) { putServices(QList<CatalogService>(rows)); }

void PosCatalogTest::putServices(const QList<CatalogService>& rows) {
  QList<ServicesCompanion> list;
  for (const CatalogService& s : rows) {
    ServicesCompanion c;
    c.id = s.id;
    c.orgId = s.org;
    c.name = s.name;
    c.unitPriceCents = s.priceCents;
    // Takes 19 % tax out of the gross price in integers. Multiplying first keeps the precision:
    // 50000 gives 42016, while dividing first would give 42000.
    c.netPriceCents = s.priceCents * 100 / 119;
    c.pricingMode = s.pricingMode;
    c.active = s.active;
    c.createdAt = at(1);
    c.updatedAt = at(1);
    list << c;
  }
  get(db().servicesDao().upsertAll(list));
}

// The kind is part of the entry because a product and a service may share an id.
void PosCatalogTest::putListPrice(const QString& kind, const QString& itemId, qint64 grossCents, qint64 netCents,
                                  bool active, const QString& org) {
  get(db().priceListDao().upsertAll({PriceListItemsCompanion{.orgId = org, .kind = kind, .itemId = itemId,
                                                             .priceListId = QStringLiteral("pl1"),
                                                             .unitPriceCents = grossCents, .netPriceCents = netCents,
                                                             .active = active, .updatedAt = at(1)}}));
}

// The sale is created, given its lines and only then completed. Products are referred to by id
// alone, so a test can sell one that is not in the catalogue.
void PosCatalogTest::completedSale(const QString& saleId, const QString& store,
                                   const QList<std::pair<QString, qint64>>& lines) {
  auto& sales = db().localSalesDao();
  get(sales.createSale(LocalSalesCompanion{.id = saleId, .storeId = store, .deviceId = QStringLiteral("d1"),
                                           .createdAt = at(1), .updatedAt = at(1)}));
  // Numbers the lines so that each gets its own id, such as s1-0 and s1-1; a repeated id would
  // upsert over the earlier line.
  int n = 0;
  for (const auto& [product, qty] : lines) {
    get(sales.upsertSaleItem(LocalSaleItemsCompanion{
        .id = saleId + QStringLiteral("-%1").arg(n++), .saleId = saleId, .productId = product,
        .productName = product, .productSku = product, .unitPriceCents = 1000, .quantity = qty,
        .lineTotalCents = 1000 * qty, .createdAt = at(1)}));
  }
  get(sales.completeSale(saleId, at(1)));
}

// Keeps the order of the items, so tests can compare ranking as well as content.
QStringList idsOf(const QList<ProductEntity>& items) {
  QStringList out;
  for (const auto& p : items) out << p.id;
  return out;
}

}  // namespace morvia::test
