// The local catalogue as editor rows, over a real database file: the search limits and
// order, the row rules, and the rows of a list's items with placeholders.
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"
#include "db_fixture.h"
#include "features/price_lists/data/price_list_catalog_source.h"

namespace morvia::db::test {
namespace {

// Both row builders stamp the org id "o1", the same one the source's callback answers, so the rows
// a test upserts belong to the org the source asks for.
class CatalogSourceTest : public DbTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first: the next line takes the address of db().
    DbTest::SetUp();
    // The empty deleter makes this a borrowed pointer: the source can share it, and dropping the
    // last reference does not delete the fixture's database.
    source = std::make_unique<PriceListCatalogSource>(std::shared_ptr<AppDatabase>(&db(), [](AppDatabase*) {}),
                                                      [] { return QStringLiteral("o1"); });
  }
  ProductsCompanion product(const QString& id, const QString& name) {
    const QDateTime t(QDate(2026, 1, 1), QTime(8, 0));
    return ProductsCompanion{.id = id, .orgId = "o1", .sku = "SKU-" + id, .name = name, .unitPriceCents = 100000,
                             .createdAt = t, .updatedAt = t};
  }
  ServicesCompanion service(const QString& id, const QString& name) {
    const QDateTime t(QDate(2026, 1, 1), QTime(8, 0));
    return ServicesCompanion{.id = id, .orgId = "o1", .name = name, .unitPriceCents = 500000, .createdAt = t, .updatedAt = t};
  }
  std::unique_ptr<PriceListCatalogSource> source;
};

TEST_F(CatalogSourceTest, SearchGivesAtMostAHundredProductsThenTheServices) {
  QList<ProductsCompanion> products;
  // Ids and names are padded to three digits, p000 to p104, so text order equals numeric order.
  // 105 matches are five more than the search returns.
  for (int i = 0; i < 105; ++i) products << product(QString("p%1").arg(i, 3, 10, QChar('0')), QString("Vaso %1").arg(i, 3, 10, QChar('0')));
  get(db().productsDao().upsertAll(products));
  get(db().servicesDao().upsertAll({service("s1", "Vaso grabado")}));
  // The lower-case query has to find "Vaso". 100 products and one service make 101 rows: the cap
  // counts products alone, so a full page of them does not push the service out.
  const auto rows = get(source->search("vaso"));
  ASSERT_EQ(rows.size(), 101);
  for (int i = 0; i < 100; ++i) EXPECT_FALSE(rows[i].ref.isService);
  EXPECT_EQ(rows[100].ref, PriceItemRef::service("s1"));
  EXPECT_EQ(rows[100].subtitle, "Servicio");
}

TEST_F(CatalogSourceTest, RowRules) {
  auto kilo = product("p1", "Queso");
  kilo.priceUnit = QString("kg");
  kilo.costCents = int64_t(40000);
  kilo.isTaxExempt = true;
  kilo.categoryPath = std::optional<QString>("Lácteos / Quesos");
  auto litre = product("p2", "Leche");
  litre.priceUnit = QString("l");
  get(db().productsDao().upsertAll({kilo, litre}));
  auto hourly = service("s1", "Arriendo");
  hourly.pricingMode = QString("hourly");
  hourly.taxRatePct = 19.0;
  get(db().servicesDao().upsertAll({hourly}));

  // Kinds are mixed and p2 stands before p1, unlike in the upsert, so the checks below show that
  // row i answers ref i. An unknown ref keeps its place as a placeholder instead of shortening the
  // list.
  const auto rows = get(source->byRefs({PriceItemRef::service("s1"), PriceItemRef::product("gone"),
                                        PriceItemRef::product("p2"), PriceItemRef::product("p1"),
                                        PriceItemRef::service("gone")}));
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].unitSuffix, "/h");
  EXPECT_EQ(rows[0].taxRate, 19);
  EXPECT_EQ(rows[1].name, "Producto no encontrado");
  EXPECT_EQ(rows[1].subtitle, "No está en el catálogo de este terminal");
  EXPECT_EQ(rows[2].subtitle, "SKU-p2");  // no category: the SKU
  EXPECT_EQ(rows[2].unitSuffix, "/l");
  EXPECT_EQ(rows[3].subtitle, "Lácteos / Quesos");
  EXPECT_EQ(rows[3].unitSuffix, "/kg");
  EXPECT_EQ(rows[3].taxRate, 0);  // exempt
  EXPECT_EQ(rows[3].costCents, 40000);
  EXPECT_EQ(rows[3].generalPriceCents, 100000);
  EXPECT_EQ(rows[4].name, "Servicio no encontrado");
  // The placeholder carries the ref that was asked for, so a caller can still tie the row to its
  // item.
  EXPECT_EQ(rows[4].ref, PriceItemRef::service("gone"));
}

}  // namespace
}  // namespace morvia::db::test
