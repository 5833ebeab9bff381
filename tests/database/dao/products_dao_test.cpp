// Products: word search and its order, lookups, root categories, upserts with their
// search columns, pack components.
#include "database/daos/brands_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"
#include "database/schema_setup.h"
#include "db_fixture.h"

using namespace morvia;
using namespace morvia::db;
using namespace morvia::db::test;

namespace {

// Holds the product fields that the tests vary, with defaults for an active row of "o1" that is
// stocked by unit. product() turns it into a change set, and put() writes a list of them in one
// upsert. Designated initializers must follow the declaration order, so moving a field here breaks
// the braces in the tests below.
struct P {
  QString id;
  QString name;
  QString org = QStringLiteral("o1");
  bool active = true;
  std::optional<QString> path = std::nullopt;
  std::optional<QString> barcode = std::nullopt;
  std::optional<QString> sku = std::nullopt;
  Value<QString> brandId = {};
  std::optional<QString> scalePlu = std::nullopt;
  QString stockUnit = QStringLiteral("unit");
};

ProductsCompanion product(const P& p) {
  ProductsCompanion c;
  c.id = p.id;
  c.orgId = p.org;
  // Without a sku, the row gets its id in upper case, which keeps skus distinct and also enters
  // the search text: id "q" gives sku "Q" and the text "yogur q".
  c.sku = p.sku.value_or(p.id.toUpper());
  c.name = p.name;
  c.barcode = p.barcode;
  c.brandId = p.brandId;
  // The price is a required column; a change set without it is refused before it reaches the
  // database.
  c.unitPriceCents = 100000;
  c.active = p.active;
  c.categoryPath = p.path;
  c.scalePlu = p.scalePlu;
  c.stockUnit = p.stockUnit;
  // Fixed times keep the rows independent of the clock, so no expected order or value can change
  // from run to run.
  c.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
  c.updatedAt = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
  c.searchName = QStringLiteral("stale");  // always replaced on write
  return c;
}

// Keeps the order of the rows, so comparing the result with a list checks the order as well as the
// membership.
QStringList ids(const QList<Product>& rows) {
  QStringList out;
  for (const auto& r : rows) out << r.id;
  return out;
}

// GoogleTest builds a new fixture object for each test, so a test relies only on rows that it
// wrote itself.
class ProductsDaoTest : public DbTest {
 protected:
  ProductsDao& dao() { return db().productsDao(); }
  // Sends the rows as one batch, in the order given. An id that is already stored is updated
  // instead of added, which the index tests use to rename a product.
  void put(std::initializer_list<P> rows) {
    QList<ProductsCompanion> list;
    for (const P& p : rows) list << product(p);
    get(dao().upsertAll(list));
  }
};

// Rows a and c hold both words in the name, b holds them in its path and d in its sku. Row e is
// inactive, f belongs to another organisation and g lacks "descremada", so these three must not
// appear.
TEST_F(ProductsDaoTest, WordSearchMatchesEveryWordAndPutsNameMatchesFirstInBinaryOrder) {
  put({{.id = "a", .name = "Leche Entera o Descremada 1L"},
       {.id = "b", .name = "Bebida Láctea", .path = "Leche / Descremada"},
       {.id = "c", .name = "leche descremada zero"},
       {.id = "d", .name = "Queso", .sku = "LECHE-DESCREMADA"},
       {.id = "e", .name = "Leche Descremada", .active = false},
       {.id = "f", .name = "Leche Descremada", .org = "o2"},
       {.id = "g", .name = "Leche Entera"}});
  // Name matches come first by bytes, so "Leche..." (a) precedes "leche..." (c) because "L" is
  // 0x4C and "l" is 0x6C. The other matches follow, with "Bebida" before "Queso".
  EXPECT_EQ(ids(get(dao().search("o1", "descremada leche"))), (QStringList{"a", "c", "b", "d"}));
  // Word order, letter case and extra blanks do not change what matches.
  EXPECT_EQ(get(dao().searchCount("o1", "descremada  LECHE ")), 4);
  // The arguments are limit 2, then offset 1: from a, c, b, d this takes c and b.
  EXPECT_EQ(ids(get(dao().searchPaged("o1", "descremada leche", 2, 1))), (QStringList{"c", "b"}));
  EXPECT_EQ(get(dao().searchCount("o9", "leche")), 0);
  // The page and the count, with and without words.
  struct Case {
    const char* query;
    qint64 limit, offset;
    // For "leche", g comes before a because "Leche Entera" is a prefix of a's name. Limit 1 at
    // offset 3 skips the name matches g, a and c and lands on b, the first match from outside the
    // name.
    QStringList page;
    // Counts the matches before limit and offset apply, so a page past the end is empty but still
    // reports 5.
    qint64 total;
  } cases[] = {
      {"descremada leche", 2, 1, {"c", "b"}, 4},
      {"leche", 50, 0, {"g", "a", "c", "b", "d"}, 5},  // names holding the word first, each part by bytes
      {"leche", 1, 3, {"b"}, 5},
      {"leche", 5, 9, {}, 5},
      {"", 2, 0, {"b", "g"}, 5},  // no words: by stored name, binary order
      {"", 2, 3, {"d", "c"}, 5},
      {"", 2, 9, {}, 5},
      {"zzz", 3, 0, {}, 0},
  };
  for (const Case& c : cases) {
    // searchPage works on a connection, not through the DAO object, so it has to run inside a
    // read.
    const SearchPage page =
        get(db().read([&](SqliteConnection& conn) { return ProductsDao::searchPage(conn, "o1", c.query, c.limit, c.offset); }));
    EXPECT_EQ(ids(page.rows), c.page) << c.query << " " << c.offset;
    EXPECT_EQ(page.total, c.total) << c.query;
  }
}

TEST_F(ProductsDaoTest, QueriesWithoutWordsFoldedWordsAndWildcards) {
  put({{.id = "z", .name = "Zapallo"},
       {.id = "r", .name = "arroz", .path = "Lácteos / Otros"},
       {.id = "x", .name = "Inactivo", .active = false}});
  struct Case {
    const char* query;
    // In byte order "Zapallo" precedes "arroz", since capitals sort before small letters. In
    // "arr_z" the underscore stands for the "o", and in "zap%lo" the percent sign stands for the
    // "al" of "zapallo".
    QStringList expected;
  } cases[] = {
      {"   ", {"z", "r"}},      // blanks are no query: active rows by stored name, binary order
      {"", {"z", "r"}},
      {"LÁCTEOS", {"r"}},      // accents and case fold
      {"arr_z", {"r"}},        // "_" is a LIKE wildcard
      {"zap%lo", {"z"}},
      {"inactivo", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids(get(dao().search("o1", c.query))), c.expected) << c.query;
  EXPECT_EQ(get(dao().searchCount("o1", "  ")), 2);
  EXPECT_EQ(ids(get(dao().searchPaged("o1", "", 1, 1))), QStringList{"r"});
}

// Lookups by sku, barcode and scale PLU see only active rows of the given organisation. Lookups by
// id and the count by organisation also see inactive rows.
TEST_F(ProductsDaoTest, LookupsHideInactiveRowsExceptByIdAndCounts) {
  put({{.id = "on", .name = "Pan", .barcode = "111", .sku = "S-ON", .scalePlu = "42"},
       {.id = "off", .name = "Pan viejo", .active = false, .barcode = "222", .sku = "S-OFF", .scalePlu = "43",
        .stockUnit = "g"},
       {.id = "kg", .name = "Queso", .org = "o2", .stockUnit = "g"}});
  EXPECT_EQ(get(dao().findBySkuInOrg("o1", "S-ON"))->id, "on");
  EXPECT_FALSE(get(dao().findBySkuInOrg("o1", "S-OFF")));
  // The sku exists, but in "o1": a code is looked up only within the organisation asked for.
  EXPECT_FALSE(get(dao().findBySkuInOrg("o2", "S-ON")));
  EXPECT_EQ(get(dao().findByBarcodeInOrg("o1", "111"))->id, "on");
  EXPECT_FALSE(get(dao().findByBarcodeInOrg("o1", "222")));
  EXPECT_EQ(get(dao().findByScalePluInOrg("o1", "42"))->id, "on");
  EXPECT_FALSE(get(dao().findByScalePluInOrg("o1", "43")));
  EXPECT_TRUE(get(dao().findById("off")));
  // The list mixes an inactive row, a row of another organisation and an unknown id. The first two
  // are returned and the unknown one is left out without a failure.
  QStringList found = ids(get(dao().findByIds({"off", "kg", "missing"})));
  // Sorted because the test does not depend on the order in which findByIds returns its rows.
  found.sort();
  EXPECT_EQ(found, (QStringList{"kg", "off"}));
  EXPECT_TRUE(get(dao().findByIds({})).isEmpty());
  // Counts "on" and the inactive "off"; "kg" belongs to "o2".
  EXPECT_EQ(get(dao().countByOrg("o1")), 2);
  // Maps product id to stock unit across both organisations, inactive rows included. "on" is
  // missing because its unit is the default "unit".
  EXPECT_EQ(get(dao().weighedStockUnits()), (QMap<QString, QString>{{"kg", "g"}, {"off", "g"}}));
  // Unlike countByOrg, the listing leaves out the inactive row.
  EXPECT_TRUE(get(dao().listByOrg("o1")).size() == 1);
}

TEST_F(ProductsDaoTest, RootOfPath) {
  // The separator is a slash with a blank on both sides, so "Bebidas/Jugos" is a single root.
  // Blanks around the root are trimmed, and a root that is then empty, as in " / Jugos", counts as
  // none.
  const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"Bebidas / Jugos", "Bebidas"},
      {"Bebidas/Jugos", "Bebidas/Jugos"},
      {" Bebidas  / Jugos", "Bebidas"},
      {" / Jugos", std::nullopt},
      {"Bebidas", "Bebidas"},
  };
  for (const auto& [path, root] : cases) EXPECT_EQ(ProductsDao::rootOfPath(path), root) << path.value_or("null").toStdString();
}

TEST_F(ProductsDaoTest, RootCategoriesCountActiveRowsPerExactRootSortedByFoldedName) {
  put({{.id = "1", .name = "Jugo B", .path = "Bebidas / Jugos"},
       {.id = "2", .name = "Agua", .path = "Bebidas / Aguas"},
       {.id = "3", .name = "Jugo A", .path = " Bebidas  / Jugos"},
       {.id = "4", .name = "Raro", .path = "bebidas"},
       {.id = "5", .name = "Pegado", .path = "Bebidas/Jugos"},
       {.id = "6", .name = "Ácido", .path = "Ácidos"},
       {.id = "7", .name = "Fuera", .active = false, .path = "Bebidas"},
       {.id = "8", .name = "Sin ruta"}});
  const QList<RootCategory> roots = get(dao().rootCategories("o1"));
  // The four roots are "Ácidos", "Bebidas", "bebidas" and "Bebidas/Jugos". Row 7 is inactive and
  // row 8 has no path, so neither adds to a count.
  ASSERT_EQ(roots.size(), 4);
  // Folding turns the name into "acidos", which sorts first; by bytes the accented letter would
  // come after the plain ones.
  EXPECT_EQ(roots[0], (RootCategory{1, "Ácidos"}));
  EXPECT_EQ(roots[3], (RootCategory{1, "Bebidas/Jugos"}));
  // "Bebidas" and "bebidas" fold to the same key, so their relative order is left open. They still
  // count apart: rows 1, 2 and 3 under the first, row 4 under the second.
  QList<RootCategory> middle{roots[1], roots[2]};
  EXPECT_TRUE(middle.contains(RootCategory{3, "Bebidas"}) && middle.contains(RootCategory{1, "bebidas"}));
  // The root is matched exactly after trimming, so row 3 belongs while rows 4 and 5 do not. The
  // order is by name: "Agua", "Jugo A", "Jugo B".
  EXPECT_EQ(ids(get(dao().byRootCategory("o1", "Bebidas"))), (QStringList{"2", "3", "1"}));
}

TEST_F(ProductsDaoTest, UpsertComputesSearchColumnsWithTheLocalBrandName) {
  get(db().brandsDao().upsertAll({BrandsCompanion{.id = "b1", .orgId = "o1", .name = "Soprole",
                                                  .updatedAt = QDateTime(QDate(2026, 1, 1), QTime())}}));
  // The brand has to be stored before these rows, because the upsert reads its name while it
  // builds the search text. The three rows cover a known brand, an unknown one and none.
  put({{.id = "p", .name = "Leche Entera", .path = "Lácteos", .barcode = "780", .sku = "SK-1", .brandId = "b1"},
       {.id = "q", .name = "Yogur", .brandId = "b-unknown"},
       {.id = "n", .name = "Queso", .brandId = std::nullopt}});
  auto p = get(dao().findById("p"));
  // product() had put "stale" in this column, so the value shows that the upsert computes it and
  // ignores what the caller sent.
  EXPECT_EQ(p->searchName, "leche entera");
  // The parts are folded and joined in a fixed order: name, brand name, sku, barcode, category
  // path.
  EXPECT_EQ(p->searchText, "leche entera soprole sk-1 780 lacteos");
  // A brand id without a stored brand adds nothing to the text and does not make the write fail.
  EXPECT_EQ(get(dao().findById("q"))->searchText, "yogur q");
  EXPECT_EQ(get(dao().findById("n"))->searchText, "queso n");

  // Renaming the brand changes nothing until the rows are written or refreshed again.
  get(db().brandsDao().upsertAll({BrandsCompanion{.id = "b1", .orgId = "o1", .name = "Colun",
                                                  .updatedAt = QDateTime(QDate(2026, 1, 2), QTime())}}));
  // The brand's name was copied into the product's text, so the old name still finds the product.
  EXPECT_EQ(get(dao().search("o1", "soprole")).size(), 1);
  get(dao().refreshSearchColumns());
  EXPECT_EQ(get(dao().search("o1", "colun")).size(), 1);
  EXPECT_TRUE(get(dao().search("o1", "soprole")).isEmpty());

  // An update writes only the present columns.
  ProductsCompanion rename;
  // Barcode, path and brand are left unset on purpose, to tell a column that is absent from one
  // that is set to null.
  rename.id = "p";
  rename.orgId = "o1";
  rename.sku = "SK-1";
  rename.name = "Leche Semi";
  rename.unitPriceCents = 999;
  rename.createdAt = QDateTime(QDate(2026, 2, 1), QTime());
  rename.updatedAt = QDateTime(QDate(2026, 2, 1), QTime());
  get(dao().upsertAll({rename}));
  p = get(dao().findById("p"));
  EXPECT_EQ(p->unitPriceCents, 999);
  // The barcode and the path were not in the change set, so the stored values stay.
  EXPECT_EQ(p->barcode, "780");
  EXPECT_EQ(p->categoryPath, "Lácteos");
  EXPECT_EQ(p->searchText, "leche semi sk-1") << "search text is built from the change set only";
}

TEST_F(ProductsDaoTest, TextsAreStoredAsTheirUtf8Bytes) {
  // Several texts of one row share one buffer when bound: each must keep its own bytes.
  const QString names[] = {u"Café Ñandú"_qs, u"Pan 🍞 integral"_qs, u"ΣΟΦΙΑ 5€"_qs, QString(),
                           QString(QChar(0xD83C)) + u"x"_qs /* lone surrogates */, u"x"_qs + QChar(0xD83C),
                           QString(QChar(0xDF5E)) + u"ab"_qs + QChar(0xD83C) + QChar(0xD83C) + QChar(0xDF5E)};
  QList<ProductsCompanion> rows;
  int i = 0;
  for (const QString& name : names) {
    // Name and path carry the same text and the barcode is a different, short one, so a wrong
    // offset or length between neighbouring texts shows up in the row.
    ProductsCompanion c = product({.id = QStringLiteral("t%1").arg(i), .name = name, .path = name,
                                   .barcode = QStringLiteral("78%1").arg(i)});
    rows << c;
    ++i;
  }
  get(dao().upsertAll(rows));
  // Opens the database file apart from the DAO, so the bytes are compared as stored and not after
  // a conversion back to QString.
  RawFile raw(path());
  i = 0;
  for (const QString& name : names) {
    SCOPED_TRACE(i);
    // SQLite's hex() writes capital digits, hence toUpper(). Lone surrogates are expected in
    // whatever form toUtf8() gives them.
    const QString hex = QString::fromLatin1(name.toUtf8().toHex().toUpper());
    // For the null name at index 3 both hex parts are empty and the result is "//783".
    EXPECT_EQ(raw.one(QStringLiteral("SELECT hex(name) || '/' || hex(category_path) || '/' || barcode FROM products "
                                     "WHERE id = 't%1'").arg(i)),
              hex + u'/' + hex + QStringLiteral("/78%1").arg(i));
    ++i;
  }
}

TEST_F(ProductsDaoTest, BatchBreakingAUniqueKeyWritesNothing) {
  put({{.id = "a", .name = "Uno", .barcode = "123"}});
  // Row c repeats the barcode of the stored a. Row b is valid and comes first, so it would remain
  // if rows were committed one by one.
  QList<ProductsCompanion> batch{product({.id = "b", .name = "Dos"}), product({.id = "c", .name = "Tres", .barcode = "123"})};
  EXPECT_TRUE(failureOf(dao().upsertAll(batch)));
  // The batch is one transaction: the clash on c also undoes b.
  EXPECT_FALSE(get(dao().findById("b")));
  // A change set without a required column fails before any SQL.
  ProductsCompanion bad;
  // With only the id set, the failure must name the missing column instead of passing on a
  // database error.
  bad.id = "x";
  auto failure = failureOf(dao().upsertAll({bad}));
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->message().indexOf("unitPriceCents: This value was required"), -1) << failure->message().toStdString();
}

TEST_F(ProductsDaoTest, PackComponentsAreReplacedWhole) {
  put({{.id = "pack", .name = "Pack"}, {.id = "c1", .name = "C1"}, {.id = "off", .name = "Off", .active = false}});
  auto item = [](const char* pack, const char* comp, double q) {
    return ProductPackItemsCompanion{.packProductId = pack, .componentProductId = comp, .quantity = q};
  };
  get(dao().replacePackItems("pack", {item("pack", "c1", 2), item("pack", "c2", 1)}));
  get(dao().replacePackItems("off", {item("off", "c1", 1)}));
  // No product "c2" was ever written, yet its row is kept: a component need not exist as a
  // product.
  EXPECT_EQ(get(dao().packItemsFor("pack")).size(), 2);
  // Two rows of "pack" and one of "off"; here an inactive pack is not left out.
  EXPECT_EQ(get(dao().packItemsForAll({"pack", "off"})).size(), 3);
  EXPECT_TRUE(get(dao().packItemsForAll({})).isEmpty());
  EXPECT_EQ(ids(get(dao().packsContaining("c1"))), QStringList{"pack"}) << "inactive packs are left out";
  get(dao().replacePackItems("pack", {}));
  // Replacing with an empty list is the way to clear a pack.
  EXPECT_TRUE(get(dao().packItemsFor("pack")).isEmpty());
  get(dao().deleteById("off"));
  EXPECT_EQ(get(dao().packItemsFor("off")).size(), 1) << "a deleted pack keeps its component rows";
}

// ---------------------------------------------------------------- services and brands

ServicesCompanion service(const char* id, const char* name, std::optional<QString> path, const char* description = "",
                          bool active = true) {
  // Organisation, price and times are fixed, so only the name, path, description and active flag
  // can decide what a test finds.
  return ServicesCompanion{.id = id, .orgId = "o1", .name = name, .description = QString(description),
                           .unitPriceCents = 5000, .categoryPath = path, .active = active,
                           .createdAt = QDateTime(QDate(2026, 1, 1), QTime()),
                           .updatedAt = QDateTime(QDate(2026, 1, 1), QTime())};
}

// s2 matches by name and s1 by its category. s3 has the word only in its description and s4 is
// inactive, so neither is found.
TEST_F(DbTest, ServicesSearchNameAndCategoryButNotDescription) {
  auto& dao = db().servicesDao();
  get(dao.upsertAll({service("s1", "Relajación", "Bienestar / Masajes"), service("s2", "Masajes piedras", std::nullopt),
                     service("s3", "Corte", "Peluquería", "masajes incluidos"),
                     service("s4", "Masajes viejos", std::nullopt, "", false)}));
  QStringList found;
  for (const auto& s : get(dao.search("o1", "masajes"))) found << s.id;
  EXPECT_EQ(found, (QStringList{"s2", "s1"})) << "name matches first";
  // A blank query lists the active services, which here are s1, s2 and s3.
  EXPECT_EQ(get(dao.search("o1", " ")).size(), 3);
  // The search text is also computed for inactive rows, so it is already there if the row becomes
  // active.
  EXPECT_EQ(get(dao.findById("s4"))->searchText, "masajes viejos");
  // The count includes the inactive s4.
  EXPECT_EQ(get(dao.countByOrg("o1")), 4);
  EXPECT_TRUE(get(dao.findByIds({})).isEmpty());
  get(dao.deleteById("s1"));
  EXPECT_EQ(get(dao.countByOrg("o1")), 3);
}

TEST_F(DbTest, BrandsSearchFoldedNamesAndExistsActiveByName) {
  auto& dao = db().brandsDao();
  const QDateTime t(QDate(2026, 1, 1), QTime());
  get(dao.upsertAll({BrandsCompanion{.id = "b1", .orgId = "o1", .name = "Ñandú Andino", .updatedAt = t},
                     BrandsCompanion{.id = "b2", .orgId = "o1", .name = "Viejo", .active = false, .updatedAt = t},
                     BrandsCompanion{.id = "b3", .orgId = "o1", .name = " Espacio", .updatedAt = t}}));
  EXPECT_EQ(get(dao.search("o1", "nandu")).size(), 1);
  EXPECT_EQ(get(dao.search("o1", "ANDINO ÑANDÚ")).size(), 1);
  // An empty query gives the active brands b1 and b3.
  EXPECT_EQ(get(dao.search("o1", "")).size(), 2);
  // The name asked for is trimmed and folded before the comparison. The stored " Espacio" keeps
  // its leading blank, so "Espacio" does not match it; inactive brands and blank names give false.
  const std::pair<const char*, bool> names[] = {
      {"nandu andino", true}, {"  ÑANDÚ ANDINO ", true}, {"viejo", false}, {"Espacio", false}, {"   ", false}};
  for (const auto& [name, exists] : names) EXPECT_EQ(get(dao.existsActiveByName("o1", name)), exists) << name;
  // Ids without a brand are left out of the map.
  EXPECT_EQ(get(dao.namesByIds({"b1", "zz"})), (QMap<QString, QString>{{"b1", "Ñandú Andino"}}));
  EXPECT_TRUE(get(dao.namesByIds({})).isEmpty());
  auto failure = failureOf(dao.upsertAll({BrandsCompanion{.id = "b9", .orgId = "o1", .updatedAt = t}}));
  ASSERT_TRUE(failure);
  // The brand without a name was refused, and the count still includes the inactive b2.
  EXPECT_EQ(get(dao.countByOrg("o1")), 3);
}

}  // namespace

namespace {

// Id lists of every length share one statement; the cache stays bounded whatever
// texts pass through it, and raw texts of the developer tools are never kept.
TEST_F(ProductsDaoTest, IdListsOfEveryLengthShareOneStatementAndTheCacheIsBounded) {
  QList<ProductsCompanion> rows;
  QStringList all;
  for (int i = 0; i < 500; ++i) {
    // Pads the number to three digits, so i = 7 gives "p007" and the ids sort as text in the order
    // of i.
    const QString id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0'));
    all << id;
    rows << product({.id = id, .name = id});
  }
  get(dao().upsertAll(rows));
  const auto prepared = [this] {
    return get(db().read([](SqliteConnection& c) { return c.preparedStatementCount(); }));
  };
  get(dao().findByIds({all.front()}));
  // Taken after a first findByIds, so the list statement is already part of the baseline.
  const int before = prepared();
  for (int n = 1; n <= 500; ++n) {
    // mid() returns a copy, so appending the unknown id leaves the full list alone. Each list has
    // n + 1 entries, of which n exist.
    const QList<Product> found = get(dao().findByIds(all.mid(0, n) << QStringLiteral("missing")));
    ASSERT_EQ(found.size(), n) << "list of " << n;
  }
  EXPECT_EQ(prepared(), before) << "lists of 1 to 500 ids added no statement";

  // 500 different raw texts: none kept.
  for (int n = 0; n < 500; ++n) get(db().rawSelect(QStringLiteral("SELECT %1 AS n").arg(n)));
  EXPECT_EQ(prepared(), before);

  // 500 different texts through the cache: it keeps at most its capacity. The product
  // search index keeps a few statements of its own on the connection, outside the cache.
  const int own =
      prepared() - static_cast<int>(get(db().read([](SqliteConnection& c) { return c.cachedStatementCount(); })));
  get(db().read([](SqliteConnection& c) {
    // Each number makes a different SQL text, so no two turns of the loop can share a cached
    // statement.
    for (int n = 0; n < 500; ++n) c.prepare(QStringLiteral("SELECT %1 AS n").arg(n)).step();
  }));
  EXPECT_LE(prepared(), static_cast<int>(SqliteConnection::statementCacheCapacity) + own);
  // The cache is exactly full only because 500 texts exceed its capacity. If the capacity is
  // raised beyond that, this loop has to grow with it.
  EXPECT_EQ(get(db().read([](SqliteConnection& c) { return c.cachedStatementCount(); })),
            SqliteConnection::statementCacheCapacity);
  // Evicted texts are prepared again when asked for.
  EXPECT_EQ(get(dao().findByIds(all.mid(10, 3))).size(), 3);
}

// The word search narrows through the trigram index when a word has three or more
// literal characters. Over a generated catalogue (accents, upper case, punctuation,
// short words, repeated names, inactive rows, another organisation), every query gives
// the same rows in the same order, and the same counts and pages, as the LIKE conditions
// alone on a copy of the file without the index.
TEST_F(ProductsDaoTest, TrigramIndexGivesExactlyTheRowsAndOrderOfTheLikeConditions) {
  const QStringList nouns = {"Leche", "Café", "Té", "Jugo", "Ñoquis", "Pan", "Atún", "Azúcar", "Crème", "Ají"};
  // Some names contain "%", "_" and quotes, which have a meaning in LIKE or in an FTS query and
  // could make the two ways of searching disagree.
  const QStringList kinds = {"Entera", "Descremada", "Orgánico", "Light", "Extra-Fino", "100% Natural", "al_dente",
                             "Sin Lactosa", "Ñandú", "\"Premium\""};
  const QStringList paths = {"Lácteos / Leches", "Despensa / Granos", "Bebidas / Jugos", "Aseo"};
  QList<ProductsCompanion> rows;
  for (int i = 0; i < 600; ++i) {
    // Different moduli mix the properties independently. For i = 8 the name is "Crème Descremada
    // 108g", in "o1" and active; every third row has no weight at the end.
    P p{.id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
        .name = nouns[i % nouns.size()] + QLatin1Char(' ') + kinds[(i / 7) % kinds.size()] +
                (i % 3 == 0 ? QString() : QStringLiteral(" %1g").arg(100 + i % 40)),
        .org = i % 11 == 0 ? QStringLiteral("o2") : QStringLiteral("o1"),
        .active = i % 13 != 0};
    if (i % 4 != 3) p.path = paths[i % paths.size()];
    // i * 37 differs for each row, which keeps the barcodes unique; i = 5 gives "780000185".
    if (i % 5 == 0) p.barcode = QStringLiteral("780%1").arg(i * 37, 6, 10, QLatin1Char('0'));
    rows << product(p);
  }
  get(dao().upsertAll(rows));

  // Words such as "te", "ch" and "a" are too short for a trigram, and "al_" has only two literal
  // characters. "té light" and "jugo 12" mix a short word with a longer one, so the index can
  // narrow by only one of the two.
  const QStringList queries = {
      "leche", "LECHE entera", "cafe", "café", "te", "té light", "ñoquis", "noquis", "atun extra-fino", "100%",
      "100% natural", "al_dente", "al_", "dente al", "lact", "lacteos leches", "sin lactosa", "zzz", "ch", "a",
      "jugo 12", "780", "p0", "\"premium\"", "premium", "extra fino", "leche leche", "  descremada   leche  ",
      "crème", "creme", "ají", "ñandú ñan", "e n"};
  // Each vector has one entry per query, in the order of the query list, so two results can be
  // compared by position.
  struct Result {
    std::vector<QStringList> plain, wildcards, pages;
    std::vector<qint64> counts;
  };
  // The same code runs on both connections, so a difference can come only from the presence of the
  // index.
  auto run = [&](SqliteConnection& c) {
    Result r;
    for (const QString& q : queries) {
      r.plain.push_back(ids(ProductsDao::search(c, QStringLiteral("o1"), q, LikeText::plain)));
      r.wildcards.push_back(ids(ProductsDao::search(c, QStringLiteral("o1"), q, LikeText::wildcards)));
      r.pages.push_back(ids(ProductsDao::searchPaged(c, QStringLiteral("o1"), q, 7, 3)));
      r.counts.push_back(ProductsDao::searchCount(c, QStringLiteral("o1"), q));
      // The one-walk page and count agree with the two statements above.
      for (const auto& [limit, offset] : {std::pair<qint64, qint64>{7, 3}, {500, 0}}) {
        const SearchPage page = ProductsDao::searchPage(c, QStringLiteral("o1"), q, limit, offset);
        EXPECT_EQ(ids(page.rows), ids(ProductsDao::searchPaged(c, QStringLiteral("o1"), q, limit, offset))) << q.toStdString();
        // The last count belongs to this query because it was pushed just above; these checks have
        // to stay after it.
        EXPECT_EQ(page.total, r.counts.back()) << q.toStdString();
      }
    }
    return r;
  };
  const Result indexed = get(db().read([&](SqliteConnection& c) {
    EXPECT_TRUE(hasProductSearchIndex(c));
    return run(c);
  }));
  // The database is closed first, so that the index table can be dropped through another
  // connection.
  db().close();
  RawFile(path()).exec("DROP TABLE products_fts");
  Result like;
  {
    SqliteConnection plain(path());  // as the file is, without the opening that adds the index
    // Without this check, both runs could use the index and the comparison would prove nothing.
    ASSERT_FALSE(hasProductSearchIndex(plain));
    like = run(plain);
  }
  reopen();
  for (std::size_t i = 0; i < static_cast<std::size_t>(queries.size()); ++i) {
    const std::string q = queries[static_cast<qsizetype>(i)].toStdString();
    EXPECT_EQ(indexed.plain[i], like.plain[i]) << q;
    EXPECT_EQ(indexed.wildcards[i], like.wildcards[i]) << q;
    EXPECT_EQ(indexed.pages[i], like.pages[i]) << q;
    EXPECT_EQ(indexed.counts[i], like.counts[i]) << q;
  }
  // Query 1 is "LECHE entera". 22 generated rows match, with "leche" from the noun or from the
  // path "Lácteos / Leches". Rows 0 and 352 drop out as rows of "o2", which leaves 20. Changing
  // the generator's numbers or the start of the query list changes this value.
  EXPECT_EQ(indexed.plain[1].size(), 20) << "the comparison is not over empty results";
}

// Pages of a search with words, taken one after another with the search's order kept
// between them, are the slices of the whole ordered search, with its count: ties of equal
// names (kept in table order), empty names, many matches, a page past the end, a jump
// ahead and one page larger than the whole.
TEST_F(ProductsDaoTest, KeptOrderGivesThePagesAndCountOfTheWholeSearch) {
  const QStringList names = {"Leche Entera", "leche entera", "Leche", "", "Café Leche", "Crème Leche", "Té",
                             "Leche Entera", "Azúcar", "Queso"};
  QList<ProductsCompanion> rows;
  for (int i = 0; i < 700; ++i) {
    // The suffix is left out on every fourth row, which produces exact ties: rows 20 and 40 are
    // both named "Leche Entera".
    P p{.id = QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
        .name = names[i % names.size()] + (i % 4 == 0 ? QString() : QStringLiteral(" %1").arg(i % 6)),
        .org = i % 17 == 0 ? QStringLiteral("o2") : QStringLiteral("o1"),
        .active = i % 19 != 0};
    if (i % 3 == 0) p.path = QStringLiteral("Lácteos / Leches");
    rows << product(p);
  }
  get(dao().upsertAll(rows));
  const QStringList queries = {"leche", "le", "e", "leche entera", "entera 2", "creme", "zzz", "lacteos"};
  get(db().read([&](SqliteConnection& c) {
    // One object serves all queries and page sizes in turn, so an order kept for the previous
    // query must not be used for the next.
    SearchOrder kept;
    for (const QString& q : queries) {
      // This search gets no kept order, which makes it the independent reference for the pages.
      const QStringList whole = ids(ProductsDao::search(c, QStringLiteral("o1"), q));
      const std::string label = q.toStdString();
      for (const qint64 limit : {7, 50}) {
        // Runs beyond the end on purpose. For "zzz" with limit 7 the offsets are 0 and 7, and both
        // pages must be empty with a total of 0.
        for (qint64 offset = 0; offset <= whole.size() + limit; offset += limit) {
          const SearchPage page = ProductsDao::searchPage(c, QStringLiteral("o1"), q, limit, offset, &kept);
          EXPECT_EQ(ids(page.rows), whole.mid(offset, limit)) << label << " " << offset;
          EXPECT_EQ(ids(page.rows), ids(ProductsDao::searchPaged(c, QStringLiteral("o1"), q, limit, offset))) << label;
          EXPECT_EQ(page.total, whole.size()) << label;
        }
      }
      // The loop has just gone past the end, so this page starts from a position that does not
      // follow the last one.
      const SearchPage ahead = ProductsDao::searchPage(c, QStringLiteral("o1"), q, 5, whole.size() / 2, &kept);
      EXPECT_EQ(ids(ahead.rows), whole.mid(whole.size() / 2, 5)) << label;
      // The limit of 1000 exceeds the 700 rows written, so the page must be the whole result.
      const SearchPage all = ProductsDao::searchPage(c, QStringLiteral("o1"), q, 1000, 0, &kept);
      EXPECT_EQ(ids(all.rows), whole) << label;
    }
    EXPECT_GT(ProductsDao::search(c, QStringLiteral("o1"), QStringLiteral("e")).size(), 500)
        << "the comparison covers many matches";
    return true;
  }));
}

// The kept order is walked again once the catalogue changes: a write on the worker, or a
// commit by another connection to the file.
TEST_F(ProductsDaoTest, KeptOrderIsWalkedAgainAfterTheProductsChange) {
  put({{.id = "a", .name = "Leche B"}, {.id = "b", .name = "Leche C"}, {.id = "c", .name = "Leche D"}});
  // The lambda runs as a job of the database and holds its own share of the order, which therefore
  // lives at least as long as the job.
  auto kept = std::make_shared<SearchOrder>();
  auto pageOf = [&](qint64 offset) {
    return get(db().read([kept, offset](SqliteConnection& c) {
      return ProductsDao::searchPage(c, QStringLiteral("o1"), QStringLiteral("leche"), 2, offset, kept.get());
    }));
  };
  EXPECT_EQ(ids(pageOf(0).rows), (QStringList{"a", "b"}));
  put({{.id = "z", .name = "Leche A"}});
  // The new order is z, a, b, c, so offset 2 gives b and c. The order kept from before, a, b, c,
  // would give only c.
  const SearchPage afterWrite = pageOf(2);
  EXPECT_EQ(ids(afterWrite.rows), (QStringList{"b", "c"})) << "the new first product moves the rest on";
  EXPECT_EQ(afterWrite.total, 4);
  EXPECT_EQ(ids(pageOf(0).rows), (QStringList{"z", "a"}));

  // This delete goes through another connection, so the database object makes no write of its own
  // from which it could notice the change.
  RawFile(path()).exec(QStringLiteral("DELETE FROM products WHERE id = 'a'"));
  const SearchPage afterOther = pageOf(0);
  EXPECT_EQ(ids(afterOther.rows), (QStringList{"z", "b"}));
  EXPECT_EQ(afterOther.total, 3);
}

// Triggers keep the index in step with inserts, renames, deletes and replacements, and
// an opening rebuilds it for a file that lacks it.
TEST_F(ProductsDaoTest, TrigramIndexFollowsEveryWriteOfTheProducts) {
  put({{.id = "a", .name = "Mermelada de frutilla"}, {.id = "b", .name = "Mermelada de durazno"}});
  auto found = [&](const char* q) { return ids(get(dao().search("o1", QString::fromUtf8(q)))); };
  EXPECT_EQ(found("frutilla"), QStringList{"a"});
  put({{.id = "a", .name = "Mermelada de mora"}});
  EXPECT_EQ(found("frutilla"), QStringList{});
  EXPECT_EQ(found("mora"), QStringList{"a"});
  get(dao().deleteById("b"));
  EXPECT_EQ(found("mermelada"), QStringList{"a"});
  // In SQLite, REPLACE removes the old row without firing delete triggers unless recursive
  // triggers are on, so old words could stay in the index here. The statement also bypasses the
  // upsert, which is why it supplies the search columns itself.
  ASSERT_EQ(failureOf(db().rawStatement(QStringLiteral("INSERT OR REPLACE INTO products (id, org_id, sku, name, unit_price_cents, "
                                       "search_name, search_text, created_at, updated_at) VALUES ('a', 'o1', 'A', "
                                       "'Dulce de leche', 0, 'dulce de leche', 'dulce de leche a', 0, 0)"))), std::nullopt);
  EXPECT_EQ(found("mermelada"), QStringList{});
  EXPECT_EQ(found("dulce"), QStringList{"a"});

  db().close();
  RawFile(path()).exec("DROP TABLE products_fts");
  reopen();
  EXPECT_EQ(found("dulce"), QStringList{"a"});
  RawFile file(path());
  // The seven names are the virtual table, its three triggers and the three shadow tables of FTS5:
  // data, idx and config.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'products_fts%'"), "7")
      << "the index and its three triggers are back";
  // Asks the index directly, since the product search could also find the row by LIKE conditions
  // alone. Three characters are the shortest text that a trigram index can match.
  EXPECT_EQ(file.one("SELECT COUNT(*) FROM products_fts('\"dul\"')"), "1");
  EXPECT_EQ(file.userVersion(), db::AppDatabase::schemaVersion) << "the reopen keeps the schema version";
}

// A bulk write indexes its new rows together at its end, including a row written twice
// and a renamed old one; one that fails halfway is rolled back with the triggers' change,
// so the index stays whole and keeps following later writes.
TEST_F(ProductsDaoTest, BulkIndexingEndsWithTheIndexWholeWhetherTheWriteHoldsOrFails) {
  put({{.id = "a", .name = "Mermelada de frutilla"}, {.id = "b", .name = "Mermelada de durazno"}});
  auto found = [&](const char* q) { return ids(get(dao().search("o1", QString::fromUtf8(q)))); };
  // A command to FTS5, not a stored row. With rank 1 it also compares the index with the content
  // table and fails on a difference, so no failure means that the two agree.
  auto whole = [&] {
    return failureOf(db().rawStatement(
        QStringLiteral("INSERT INTO products_fts(products_fts, rank) VALUES ('integrity-check', 1)")));
  };
  // Counts through a separate connection, which sees only what has been committed.
  auto triggers = [&] {
    return RawFile(path()).one("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'products_fts%'");
  };
  get(db().write(TableSet{QStringLiteral("products")}, [](SqliteConnection& c) {
    // Has to come before the first upsert of the write; its result is handed to
    // endBulkProductIndexing, which closes the bulk in the same transaction.
    const auto bound = beginBulkProductIndexing(c);
    // Row a exists already and is renamed, while c is new: the two cases need different handling
    // in the index.
    ProductsDao::upsertAll(c, {product({.id = "a", .name = "Mermelada de mora"}), product({.id = "c", .name = "Queso mantecoso"})});
    // Writes c again before the new rows are indexed, so the index must end with "gauda" and hold
    // nothing of "mantecoso".
    ProductsDao::upsertAll(c, {product({.id = "c", .name = "Queso gauda"}), product({.id = "d", .name = "Vino tinto"})});
    endBulkProductIndexing(c, bound);
  }));
  EXPECT_EQ(whole(), std::nullopt);
  EXPECT_EQ(found("frutilla"), QStringList{});
  EXPECT_EQ(found("mora"), QStringList{"a"});
  EXPECT_EQ(found("mantecoso"), QStringList{});
  EXPECT_EQ(found("gauda"), QStringList{"c"});
  EXPECT_EQ(found("tinto"), QStringList{"d"});
  EXPECT_EQ(triggers(), "3");

  auto failed = failureOf(db().write(TableSet{QStringLiteral("products")}, [](SqliteConnection& c) {
    // The result is dropped because this write never reaches the closing call.
    beginBulkProductIndexing(c);
    ProductsDao::upsertAll(c, {product({.id = "e", .name = "Vino blanco"}), product({.id = "a", .name = "Miel"})});
    throw Failure(QStringLiteral("corte a mitad"));
  }));
  ASSERT_TRUE(failed);
  // Schema changes are part of the transaction in SQLite, so the rollback also restores the
  // triggers.
  EXPECT_EQ(triggers(), "3");
  EXPECT_EQ(whole(), std::nullopt);
  EXPECT_EQ(found("vino"), QStringList{"d"});
  EXPECT_EQ(found("mora"), QStringList{"a"});
  // Writes the same two rows without bulk indexing, to show that the restored triggers work and
  // are not merely present.
  put({{.id = "e", .name = "Vino blanco"}, {.id = "a", .name = "Miel"}});
  // Both names start with "Vino", so "blanco" puts e before d.
  EXPECT_EQ(found("vino"), (QStringList{"e", "d"}));
  EXPECT_EQ(found("mora"), QStringList{});
  EXPECT_EQ(whole(), std::nullopt);
}

}  // namespace
