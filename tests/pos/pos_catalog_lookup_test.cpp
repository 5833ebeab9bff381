// The counter's lookups over the local catalogue: codes, words, quick products, and the
// terminal's price list applied to everything they return.
#include "database/daos/promotions_dao.h"
#include "database/daos/products_dao.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/data/pos_price_list_resolver.h"
#include "features/pos/domain/pos_search_hit.h"
#include "pos_catalog_fixture.h"

namespace morvia {
namespace {

using db::test::get;
using test::CatalogProduct;
using test::CatalogService;
using test::idsOf;

class PosCatalogLookupTest : public test::PosCatalogTest {
 protected:
  void SetUp() override {
    PosCatalogTest::SetUp();
    catalog = std::make_unique<PosCatalogLocalDatasource>(database, session);
    services = std::make_unique<PosServicesLocalDatasource>(database, session);
    resolver = std::make_unique<PosPriceListResolver>(database, session);
  }
  std::unique_ptr<PosCatalogLocalDatasource> catalog;
  std::unique_ptr<PosServicesLocalDatasource> services;
  std::unique_ptr<PosPriceListResolver> resolver;
};

TEST_F(PosCatalogLookupTest, PriceListReplacesGrossPricesWhereItHasAnActiveEntry) {
  ProductEntity a{.id = "a", .unitPriceCents = 1000, .netPriceCents = 840};
  ProductEntity b{.id = "b", .unitPriceCents = 2000};
  ProductEntity c{.id = "c", .unitPriceCents = 3000};
  ServiceEntity s{.id = "s", .unitPriceCents = 5000, .netPriceCents = 4202};
  struct Case {
    const char* name;
    std::function<void()> entries;
    QList<int64_t> expected;  // a, b, c
  } cases[] = {
      {"no entries", [] {}, {1000, 2000, 3000}},
      {"one entry among three", [&] { putListPrice("product", "b", 1500); }, {1000, 1500, 3000}},
      {"an inactive entry counts as none", [&] { putListPrice("product", "c", 10, 0, false); }, {1000, 1500, 3000}},
      {"another organisation's entry", [&] { putListPrice("product", "a", 10, 0, true, "o2"); }, {1000, 1500, 3000}},
      {"a service entry with the product's id", [&] { putListPrice("service", "a", 10); }, {1000, 1500, 3000}},
  };
  for (const Case& k : cases) {
    k.entries();
    const auto priced = get(resolver->products({a, b, c}));
    ASSERT_EQ(priced.size(), 3) << k.name;
    EXPECT_EQ(idsOf(priced), (QStringList{"a", "b", "c"})) << k.name;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(priced[i].unitPriceCents, k.expected[i]) << k.name << " item " << i;
    EXPECT_EQ(priced[0], a) << k.name << ": an item without an entry is unchanged, net price included";
  }
  // A service takes the entry's net price as well; a product keeps its own.
  putListPrice("service", "s", 6000, 5042);
  const auto priced = get(resolver->services({s}));
  EXPECT_EQ(priced[0].unitPriceCents, 6000);
  EXPECT_EQ(priced[0].netPriceCents, 5042);
  putListPrice("product", "a", 1200, 999);
  EXPECT_EQ(get(resolver->product(a))->netPriceCents, 840);
  EXPECT_FALSE(get(resolver->product(std::nullopt)));
  EXPECT_TRUE(get(resolver->products({})).isEmpty());
}

// A price list that cannot be read fails every lookup that would price with it: the
// counter says so rather than sell at catalogue prices, and a failed search never reads
// as "nothing found".
TEST_F(PosCatalogLookupTest, AFailedPriceListReadFailsTheLookupInsteadOfKeepingCatalogPrices) {
  putProducts({{.id = "p1", .name = "Producto uno", .priceCents = 1990, .barcode = "780001"}});
  putListPrice("product", "p1", 990);
  EXPECT_EQ(get(catalog->findByBarcode("780001"))->unitPriceCents, 990);
  db::test::RawFile(path()).exec("DROP TABLE price_list_items");
  auto isPriceList = [](const std::optional<Failure>& failure) {
    return failure && failure->is<PriceListUnreadable>();
  };
  EXPECT_TRUE(isPriceList(db::test::failureOf(catalog->findByBarcode("780001"))));
  EXPECT_TRUE(isPriceList(db::test::failureOf(resolver->products({ProductEntity{.id = "p1", .unitPriceCents = 5}}))));
  EXPECT_TRUE(isPriceList(db::test::failureOf(resolver->pricedHits({ProductEntity{.id = "p1"}}, "uno", {}))));
  EXPECT_TRUE(isPriceList(db::test::failureOf(catalog->search("producto"))));
  EXPECT_TRUE(isPriceList(db::test::failureOf(catalog->searchHits("producto", true, true))));
  // Items the list is not asked about need no list.
  EXPECT_FALSE(get(resolver->product(std::nullopt)));
  // Any other database error fails the lookup as well.
  db::test::RawFile(path()).exec("DROP TABLE products");
  EXPECT_TRUE(db::test::failureOf(catalog->findByBarcode("780001")));
}

// A scale label's PLU and the one typed into the product compare as numbers: the label
// drops its leading zeros, the product keeps what was typed.
TEST_F(PosCatalogLookupTest, ScalePlusCompareAsNumbers) {
  putProducts({{.id = "two-zeros", .sku = "S-1", .scalePlu = "00123"},
               {.id = "plain", .sku = "S-2", .scalePlu = "77"},
               {.id = "zero", .sku = "S-3", .scalePlu = "0"},
               {.id = "off", .active = false, .sku = "S-4", .scalePlu = "0456"},
               {.id = "other-org", .org = "o2", .sku = "S-5", .scalePlu = "789"}});
  struct Case {
    const char* asked;
    const char* found;  // nullptr: nothing
  };
  const Case cases[] = {{"123", "two-zeros"}, {"0123", "two-zeros"}, {"00123", "two-zeros"},
                        {"77", "plain"},      {"00077", "plain"},    {"1230", nullptr},
                        {"12", nullptr},      {"0", nullptr},        {"", nullptr},
                        {"456", nullptr},     {"789", nullptr},      {"' OR 1=1 --", nullptr}};
  for (const Case& c : cases) {
    const auto found = get(catalog->findByScalePlu(QString::fromLatin1(c.asked)));
    EXPECT_EQ(found ? found->id : QString(), QString::fromLatin1(c.found ? c.found : "")) << c.asked;
  }
  EXPECT_EQ(get(catalog->findByScalePlu("123"))->scalePlu, "00123") << "stored as typed";
}

TEST_F(PosCatalogLookupTest, CodesMatchExactlyActiveProductsOfTheSessionOrganisation) {
  putProducts({{.id = "on", .barcode = "111", .sku = "S-1", .scalePlu = "123",
                .categoryId = "cat", .categoryName = "Quesos"},
               {.id = "off", .active = false, .barcode = "222", .sku = "S-2"},
               {.id = "other", .org = "o2", .barcode = "333"}});
  putListPrice("product", "on", 777);
  const auto found = get(catalog->findByBarcode("111"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, "on");
  EXPECT_EQ(found->unitPriceCents, 777) << "priced";
  EXPECT_EQ(found->netPriceCents, 0);
  ASSERT_TRUE(found->category);
  EXPECT_EQ(found->category->path, "Quesos") << "an absent path takes the name";
  EXPECT_EQ(get(catalog->findBySku("S-1"))->id, "on");
  EXPECT_EQ(get(catalog->findByScalePlu("123"))->id, "on");
  const char* misses[] = {"222", "333", "11", "111 ", "%", "_11", "' OR 1=1 --"};
  for (const char* code : misses) EXPECT_FALSE(get(catalog->findByBarcode(code))) << code;
  EXPECT_FALSE(get(catalog->findBySku("s-1"))) << "exact, case included";
  EXPECT_FALSE(get(catalog->findBySku("S-2"))) << "inactive";

  signOut();
  EXPECT_FALSE(get(catalog->findByBarcode("111")));
  EXPECT_TRUE(get(catalog->search("")).isEmpty());
  EXPECT_TRUE(get(catalog->quickProducts("st1")).isEmpty());
}

TEST_F(PosCatalogLookupTest, WordSearchTreatsPercentAndUnderscoreAsText) {
  putProducts({{.id = "pct", .name = "Descuento 50% Leche"},
               {.id = "plain", .name = "Descuento 500 Leche"},
               {.id = "under", .name = "Vino_Tinto"},
               {.id = "dash", .name = "Vino-Tinto"}});
  putServices({{.id = "s_pct", .name = "Corte 100%"}, {.id = "s_plain", .name = "Corte 1000"}});
  struct Case {
    const char* query;
    QStringList products;
    QStringList services;
  } cases[] = {
      {"50%", {"pct"}, {}},
      {"%", {"pct"}, {"s_pct"}},
      {"vino_", {"under"}, {}},
      {"_", {"under"}, {}},
      {"100%", {}, {"s_pct"}},
      {"\\", {}, {}},
      {"leche descuento", {"pct", "plain"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(get(catalog->search(c.query))), c.products) << c.query;
    QStringList found;
    for (const auto& s : get(services->search(c.query))) found << s.id;
    EXPECT_EQ(found, c.services) << c.query;
  }
}

// A word search reads the first matches in the search's order, never the whole catalogue:
// a word every name holds, or no word at all, gives the first kMostHits by name, those
// whose name holds the words first. A code past that page is still found exactly.
TEST_F(PosCatalogLookupTest, WordSearchesReadTheFirstMatchesOnlyAndCodesStayExact) {
  const int many = PosCatalogLocalDatasource::kMostHits + 50;
  QList<CatalogProduct> products;
  QList<CatalogService> serviceRows;
  for (int i = 0; i < many; ++i) {
    const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    products.append({.id = "p" + n, .name = "Leche " + n, .barcode = "780" + n, .sku = "SKU-" + n});
    serviceRows.append({.id = "s" + n, .name = "Lavado " + n});
  }
  // Only in its category: it holds the word, but not in its name, so it sorts after all.
  products.append({.id = "path-only", .name = "Yogur", .categoryPath = "Leche / Batidos"});
  putProducts(products);
  putServices(serviceRows);
  QStringList firstProducts;
  QStringList firstServices;
  for (int i = 0; i < PosCatalogLocalDatasource::kMostHits; ++i) {
    firstProducts << QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
    firstServices << QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0'));
  }
  struct Case {
    const char* query;
    QStringList products;
    QStringList services;
  } cases[] = {
      {"", firstProducts, firstServices},
      {"leche", firstProducts, {}},
      {"lavado", {}, firstServices},
      {"leche 149", {"p149"}, {}},
      {"batidos", {"path-only"}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(get(catalog->search(c.query))), c.products) << c.query;
    QStringList found;
    for (const auto& s : get(services->search(c.query))) found << s.id;
    EXPECT_EQ(found, c.services) << c.query;
  }
  // The merged hits of both lists are bounded the same way.
  const auto hits = get(catalog->searchHits(QString(), true, true));
  ASSERT_TRUE(hits);
  EXPECT_EQ(hits->size(), 2 * PosCatalogLocalDatasource::kMostHits);
  // The last product by name, far past the page a word search reads.
  EXPECT_EQ(get(catalog->findByBarcode("780149"))->id, "p149");
  EXPECT_EQ(get(catalog->findBySku("SKU-149"))->id, "p149");
}

TEST_F(PosCatalogLookupTest, QuickProductsArePinnedFirstThenBestSellersUpToTwelve) {
  QList<CatalogProduct> rows;
  for (int i = 0; i < 14; ++i) rows << CatalogProduct{.id = QStringLiteral("pin%1").arg(i, 2, 10, QChar('0')), .pinned = true};
  for (int i = 0; i < 12; ++i) rows << CatalogProduct{.id = QStringLiteral("top%1").arg(i, 2, 10, QChar('0'))};
  rows << CatalogProduct{.id = "gone", .active = false};
  putProducts(rows);
  QList<std::pair<QString, qint64>> lines;
  for (int i = 0; i < 12; ++i) lines << std::make_pair(QStringLiteral("top%1").arg(i, 2, 10, QChar('0')), qint64(100 - i));
  lines << std::make_pair(QStringLiteral("gone"), qint64(500)) << std::make_pair(QStringLiteral("deleted"), qint64(400))
        << std::make_pair(QStringLiteral("pin13"), qint64(300));
  completedSale("s1", "st1", lines);

  // 14 pinned: every one of them and no best seller.
  auto quick = get(catalog->quickProducts("st1"));
  EXPECT_EQ(quick.size(), 14);
  EXPECT_TRUE(idsOf(quick).filter("top").isEmpty());

  // 5 pinned: the best sellers fill up to 12, skipping the inactive, the deleted and the pinned.
  QList<CatalogProduct> unpin;
  for (int i = 5; i < 14; ++i) unpin << CatalogProduct{.id = QStringLiteral("pin%1").arg(i, 2, 10, QChar('0'))};
  putProducts(unpin);
  putListPrice("product", "top00", 42);
  quick = get(catalog->quickProducts("st1"));
  EXPECT_EQ(idsOf(quick), (QStringList{"pin00", "pin01", "pin02", "pin03", "pin04", "pin13", "top00", "top01",
                                       "top02", "top03", "top04", "top05"}))
      << "pin13 sold well after being unpinned";
  EXPECT_EQ(quick[6].unitPriceCents, 42) << "priced";
  EXPECT_EQ(get(catalog->quickProducts("st9")).size(), 5) << "a store without sales: the pinned only";
}

TEST_F(PosCatalogLookupTest, CategoriesAndTheirProducts) {
  putProducts({{.id = "a", .name = "Leche", .categoryId = "c1", .categoryPath = "Lácteos / Leches"},
               {.id = "b", .name = "Yogur", .categoryId = "c2", .categoryPath = "Lácteos"},
               {.id = "c", .name = "Pan", .categoryId = "c3", .categoryPath = "Panadería / Pan"}});
  putListPrice("product", "b", 1);
  const auto lacteos = get(catalog->byCategory("Lácteos"));
  EXPECT_EQ(idsOf(lacteos), (QStringList{"a", "b"}));
  EXPECT_EQ(lacteos[1].unitPriceCents, 1);
  const auto roots = get(catalog->categories());
  ASSERT_EQ(roots.size(), 2);
  EXPECT_EQ(roots[0].name, "Lácteos");
  EXPECT_EQ(roots[0].count, 2);
}

TEST_F(PosCatalogLookupTest, ACategoryGridReadsItsFirstProductsByNameOnly) {
  const int many = PosCatalogLocalDatasource::kMostHits + 50;
  QList<CatalogProduct> products;
  QStringList first;
  for (int i = 0; i < many; ++i) {
    const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
    // Paths that hold the root's text without it being their root sort among the
    // category's own products and are never counted in its page.
    products.append({.id = "p" + n, .name = "Leche " + n + "a", .categoryPath = "Lácteos / Leches"});
    products.append({.id = "x" + n, .name = "Leche " + n + "b", .categoryPath = "Otros / Lácteos"});
    if (i < PosCatalogLocalDatasource::kMostHits) first << "p" + n;
  }
  products.append({.id = "spaced", .name = "Leche 000", .categoryPath = "  Lácteos  / Quesos"});
  products.append({.id = "gone", .name = "Leche 000 0", .active = false, .categoryPath = "Lácteos"});
  products.append({.id = "cased", .name = "Leche 000 1", .categoryPath = "lácteos"});
  putProducts(products);
  first.prepend("spaced");
  first.removeLast();
  struct Case {
    const char* root;
    QStringList ids;
  } cases[] = {
      {"Lácteos", first},
      {"Otros", [&] {
         QStringList x;
         for (int i = 0; i < PosCatalogLocalDatasource::kMostHits; ++i)
           x << QStringLiteral("x%1").arg(i, 3, 10, QLatin1Char('0'));
         return x;
       }()},
      {"lácteos", {"cased"}},
      {"Leches", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(get(catalog->byCategory(c.root))), c.ids) << c.root;
}

TEST(MergeSearchHits, FullNameMatchesFirstThenFoldedNames) {
  const QList<ProductEntity> products{{.id = "p1", .name = "Leche Entera"},
                                      {.id = "p2", .name = "Cafe con leche"},
                                      {.id = "p3", .name = "Té verde"}};
  const QList<ServiceEntity> services{{.id = "s1", .name = "Entrega leche entera"}, {.id = "s2", .name = "Árbol"}};
  QStringList order;
  for (const auto& hit : mergeSearchHits(products, "ENTERA leche", services)) order << hit.name();
  EXPECT_EQ(order, (QStringList{"Entrega leche entera", "Leche Entera", "Árbol", "Cafe con leche", "Té verde"}))
      << "a service holding every word sorts before a product holding some";
  // Names equal once folded keep products before services, each in the order given.
  const auto equal = mergeSearchHits({{.id = "p", .name = "Cafe"}}, "", {{.id = "s", .name = "Café"}});
  ASSERT_EQ(equal.size(), 2);
  EXPECT_TRUE(equal[0].isProduct());
  EXPECT_EQ(equal[1].service()->id, "s");
}

}  // namespace
}  // namespace morvia
