// The product repository over a real database file and the test server: local reads
// with a fixed number of queries, the server first on writes, and what each leaves in
// the local tables.
#include "catalog_fixture.h"
#include "database/app_database.h"
#include "features/catalog/data/catalog_repositories_impl.h"
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/presentation/providers/catalog_notifier.h"
#include "features/catalog/presentation/providers/catalog_providers.h"

#include <QtCore/QScopeGuard>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace morvia::test {
namespace {

// Counts the statements the worker's connection runs while it is installed.
class StatementCounter {
 public:
  // Sets the trace from inside a read, so that it lands on the connection the reads run on. SQLite
  // keeps the raw `this` pointer, so the counter must stay at its address until the destructor has
  // taken the trace off.
  explicit StatementCounter(db::AppDatabase& database) : database_(database) {
    await(database_.read([this](db::SqliteConnection& c) {
      sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
      return true;
    }));
  }
  ~StatementCounter() {
    // Waited for before the object goes: a statement traced after that would write to a counter
    // that no longer exists.
    await(database_.read([](db::SqliteConnection& c) {
      sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
      return true;
    }));
  }
  // Gives the count and sets it back to zero in one step, so a call covers the statements since
  // the call before it.
  int take() { return count_.exchange(0); }

 private:
  // Static because SQLite takes a plain function pointer; the object comes back through `self`,
  // the last argument given when the trace was set.
  static int onStatement(unsigned, void* self, void*, void* sql) {
    // Trigger bodies report themselves as comments; only statements count.
    if (!QByteArray(static_cast<const char*>(sql)).startsWith("--")) ++static_cast<StatementCounter*>(self)->count_;
    return 0;
  }
  db::AppDatabase& database_;
  // Raised on the thread that runs the statements and taken on the test's thread, hence atomic.
  std::atomic<int> count_{0};
};

// Gives the tests the repository the providers build and a numbered catalogue in which brand and
// pack follow from the product's number, so the expected rows of a page can be worked out by hand.
class ProductRepositoryTest : public CatalogFixture {
 protected:
  ProductRepository& repository() { return *scope.read(productRepositoryProvider); }

  // `count` products named "Producto 000" ... in name order (SKU "SKU-p000" ...), every
  // 10th from brand b1 (known) or b9 (not in the brands table), every 7th a pack.
  void putCatalogue(int count) {
    QList<db::ProductsCompanion> rows;
    for (int i = 0; i < count; ++i) {
      auto row = productRow(QStringLiteral("p%1").arg(i, 3, 10, QChar(u'0')),
                            QStringLiteral("Producto %1").arg(i, 3, 10, QChar(u'0')));
      // Multiples of 20 get b1 and the other multiples of 10 get b9: p100 has b1, p110 has b9.
      if (i % 10 == 0) row.brandId = QString(i % 20 == 0 ? "b1" : "b9");
      // p105 and p112 are packs, being 15 and 16 times 7. No components are written here; a test
      // that wants them calls putPack.
      if (i % 7 == 0) row.isPack = true;
      rows.append(row);
    }
    putProducts(rows);
    // Put in another organisation and switched off on purpose: a listing that still shows its name
    // checks neither.
    putBrands({brandRow("b1", "Colún", "otra-org", false)});
  }
};

// A fixed number of queries shows that brand names and components are fetched for the page as a
// whole and not row by row: a page of 50 and one of 10 both cost four.
TEST_F(ProductRepositoryTest, APageIsFourQueriesWhateverItHolds) {
  putCatalogue(160);
  putPack("p105", {{"p001", 2}, {"p002", 0.5}});
  // Created once the rows are in, so that writing them is not counted.
  StatementCounter statements(database());

  const ProductListing page3 = await(repository().listProducts("o1", "", 3, 50));
  EXPECT_EQ(statements.take(), 4) << "rows, count, brand names, pack components";
  EXPECT_EQ(page3.total, 160);
  EXPECT_EQ(page3.pageSize, 50);
  ASSERT_EQ(page3.products.size(), 50);
  EXPECT_EQ(page3.products.front().id, "p100") << "page 3 starts at offset 100";
  EXPECT_EQ(page3.products.back().id, "p149");

  const ProductListing page4 = await(repository().listProducts("o1", "", 4, 50));
  EXPECT_EQ(statements.take(), 4);
  // Three full pages take 150 of the 160 products, which leaves 10.
  EXPECT_EQ(page4.products.size(), 10);

  const auto& withBrand = page3.products[0];  // p100: brand b1
  EXPECT_EQ(withBrand.brand, "Colún") << "the brand's organisation and state do not matter";
  const auto& bare = page3.products[12];  // p112: a pack without stored components
  EXPECT_TRUE(bare.isPack);
  EXPECT_TRUE(bare.packItems.isEmpty());
  const auto& unknownBrand = page3.products[10];  // p110: brand b9, unknown locally
  EXPECT_EQ(unknownBrand.brandId, "b9");
  EXPECT_FALSE(unknownBrand.brand);
  const auto& pack = page3.products[5];  // p105
  // Also checks that the components keep their order and that a fraction such as 0.5 is not
  // rounded.
  EXPECT_EQ(pack.packItems, (QList<PackComponentEntity>{{"p001", 2}, {"p002", 0.5}}));
}

// A further page of a search with words reads its rows without walking the matches
// again, and a change of the products between two pages is seen by the next one.
TEST_F(ProductRepositoryTest, FurtherPagesOfASearchWalkTheMatchesOnceUntilTheProductsChange) {
  putCatalogue(160);
  StatementCounter statements(database());
  const ProductListing page1 = await(repository().listProducts("o1", "producto", 1, 50));
  // The cost of a first page with words is the yardstick for the pages after it, so the test does
  // not depend on the exact number of statements.
  const int walked = statements.take();
  EXPECT_EQ(page1.total, 160);
  EXPECT_EQ(page1.products.front().id, "p000");

  const ProductListing page2 = await(repository().listProducts("o1", "producto", 2, 50));
  EXPECT_LT(statements.take(), walked) << "the kept order, not a second walk";
  EXPECT_EQ(page2.total, 160);
  ASSERT_EQ(page2.products.size(), 50);
  EXPECT_EQ(page2.products.front().id, "p050");
  EXPECT_EQ(page2.products.back().id, "p099");

  // The name sorts between "Producto 000" and "Producto 001". From p001 on, products move one
  // place, so offset 100 holds p099 instead of p100.
  putProducts({productRow("a1", "Producto 000 antes")});
  // Throws away what the insert may have added, so the next count is that of the read alone.
  statements.take();
  const ProductListing page3 = await(repository().listProducts("o1", "producto", 3, 50));
  EXPECT_EQ(statements.take(), walked) << "walked again after the change";
  EXPECT_EQ(page3.total, 161);
  EXPECT_EQ(page3.products.front().id, "p099") << "the new product moved the rest one place on";
  const ProductListing last = await(repository().listProducts("o1", "producto", 4, 50));
  // 161 matches less the 150 of the first three pages.
  EXPECT_EQ(last.products.size(), 11);
  EXPECT_EQ(await(repository().listProducts("o1", "producto", 5, 50)).products.size(), 0) << "past the end";
}

// A page size of 0 asks for the whole result in one page. The listing then reports a page size of
// its own: 1 when there are no rows and 9999 for 12000 rows, so it must not be taken as the number
// of products returned.
TEST_F(ProductRepositoryTest, WithoutPageSizeEveryMatchComesWithItsCount) {
  const ProductListing none = await(repository().listProducts("o1", "", 1, 0));
  EXPECT_TRUE(none.products.isEmpty());
  EXPECT_EQ(none.total, 0);
  EXPECT_EQ(none.pageSize, 1);

  // More than 9999 rows, so a read cut at the reported page size would lose 2001 of them and fail
  // here.
  putCatalogue(12000);
  const ProductListing all = await(repository().listProducts("o1", "", 1, 0));
  EXPECT_EQ(all.products.size(), 12000);
  EXPECT_EQ(all.total, 12000);
  EXPECT_EQ(all.pageSize, 9999);

  // The word "p042" is in the SKU, "SKU-p042", and not in the name, "Producto 042". Numbers above
  // 999 have no leading zero, so no other SKU contains it.
  const ProductListing found = await(repository().listProducts("o1", "producto p042", 1, 0));
  EXPECT_EQ(idsOf(found.products), QStringList{"p042"}) << "the words of the search narrow it";
}

// Covers how a stored row becomes an entity when columns are left out or hold an empty text. The
// three names share "ques", so one search brings them back together.
TEST_F(ProductRepositoryTest, LocalRowsCarryWhatTheyStore) {
  auto row = productRow("q1", "Queso");
  row.barcode = QString();  // stored empty: read as absent
  row.categoryId = QString("c1");
  // The name is set and the path is not, so the path of the category has to come from the name.
  row.categoryName = QString("Quesos");
  row.costCents = qint64(600);
  row.netPriceCents = qint64(840);
  auto plain = productRow("q2", "Quesillo");
  plain.categoryId = QString("c2");  // neither name nor path: both empty
  auto pulled = productRow("q3", "Quesito");
  pulled.categoryId = QString("c3");  // pulled with the category's name and an empty path
  pulled.categoryName = QString("Lácteos");
  pulled.categoryPath = QString("");
  putProducts({row, plain, pulled});
  const auto products = await(repository().listProducts("o1", "ques", 1, 50)).products;
  ASSERT_EQ(products.size(), 3);
  const auto byId = [&](const QString& id) {
    // The iterator is used without a test for the end, so the ids asked for below must be among
    // the three rows put above.
    return *std::find_if(products.begin(), products.end(), [&](const ProductEntity& p) { return p.id == id; });
  };
  const ProductEntity q1 = byId("q1"), q2 = byId("q2"), q3 = byId("q3");
  ASSERT_TRUE(q3.category);
  EXPECT_EQ(q3.category->path, "Lácteos") << "an empty path falls back to the name too";
  EXPECT_FALSE(q1.barcode);
  EXPECT_EQ(q1.costCents, 600);
  EXPECT_EQ(q1.netPriceCents, 840);
  ASSERT_TRUE(q1.category);
  EXPECT_EQ(q1.category->path, "Quesos") << "a path falls back to the name";
  // Nothing in the row above sets these three, so they are the defaults of a category built from a
  // product's own columns.
  EXPECT_EQ(q1.category->sortOrder, 0);
  EXPECT_TRUE(q1.category->active);
  EXPECT_FALSE(q1.category->parentId);
  EXPECT_EQ(q2.category->name, "");
  EXPECT_EQ(q2.category->path, "");
}

// The stored product is inactive, a pack and of another organisation, to show that none of this
// keeps getProduct from using the local row. The ids that follow are not stored and so reach the
// server.
TEST_F(ProductRepositoryTest, OneProductIsTheLocalRowElseTheServers) {
  auto inactive = productRow("old", "Descontinuado");
  inactive.active = false;
  inactive.orgId = QString("otra-org");
  inactive.isPack = true;
  putProducts({inactive});
  putPack("old", {{"x", 1}});
  const ProductEntity local = await(repository().getProduct("old"));
  EXPECT_FALSE(local.active);
  EXPECT_EQ(local.packItems.size(), 1);
  EXPECT_TRUE(server.calls().empty()) << "a stored product never asks the server";

  product::ProductResponse answer;
  *answer.mutable_product() = productItem("far", "Remoto");
  server.reply(kProductPath + "GetProduct", answer);
  EXPECT_EQ(await(repository().getProduct("far")).name, "Remoto");
  EXPECT_EQ(server.callsTo(kProductPath + "GetProduct").at(0).request<product::GetProductRequest>().id(), "far");

  // The status becomes an exception of the domain, so callers test for ProductNotFoundException
  // and need not know gRPC codes.
  server.fail(kProductPath + "GetProduct", grpc::NOT_FOUND, "");
  const auto missing = failureOf(repository().getProduct("nada"));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->is<ProductNotFoundException>());
}

// Holding the call open gives a moment in which the server has the request but has not answered.
// The table must still be empty then, and the row is looked for only after the answer.
TEST_F(ProductRepositoryTest, AWriteReachesTheTableOnlyAfterTheServerAnswered) {
  server.hold(kProductPath + "CreateProduct");
  ProductEntity fields;
  fields.name = "Pack once";
  auto created = repository().createProduct(fields);
  // Without this wait the count below could be 0 just because the write had not started yet.
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  EXPECT_EQ(count("products"), 0);

  product::ProductResponse answer;
  auto* item = answer.mutable_product();
  *item = productItem("pk", "Pack once");
  item->set_is_pack(true);
  item->set_brand_id("b1");
  item->set_cost_cents(990);
  item->set_category_id("c1");
  *item->mutable_category() = categoryItem("c1", "Snacks");
  item->mutable_category()->set_path("Almacén / Snacks");
  auto* component = item->add_pack_items();
  component->set_product_id("galleta");
  component->set_quantity(3);
  // The held call is answered by hand: the message first, then the end of the call, after which
  // the future can finish.
  server.openCalls().at(0)->write(answer);
  server.openCalls().at(0)->finish();

  EXPECT_EQ(await(created).id, "pk");
  // In SQLite a null joined with || makes the whole text null, so this one comparison also shows
  // that none of the five columns was left null. The slug column holds "c1", the same as the
  // category's id.
  EXPECT_EQ(queryOne("SELECT cost_cents || '|' || brand_id || '|' || category_name || '|' || category_path || '|' || "
                     "category_slug FROM products WHERE id = 'pk'"),
            "990|b1|Snacks|Almacén / Snacks|c1");
  // Times are stored as whole seconds since the epoch, so the expected moment is built in UTC and
  // not in the zone of the machine.
  const qint64 serverTime = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
  EXPECT_EQ(queryOne("SELECT created_at FROM products WHERE id = 'pk'").toLongLong(), serverTime);
  EXPECT_EQ(queryOne("SELECT updated_at FROM products WHERE id = 'pk'").toLongLong(), serverTime);
  // The quantity is stored as a real number, which SQLite writes as 3.0 when it is joined to a
  // text.
  EXPECT_EQ(queryOne("SELECT component_product_id || ':' || quantity FROM product_pack_items WHERE pack_product_id = "
                     "'pk'"),
            "galleta:3.0");
  EXPECT_NE(queryOne("SELECT search_text FROM products WHERE id = 'pk'"), "") << "the DAO fills the search columns";
}

// The refusal has to come before the local write: the stored name is still the old one, and the
// status reaches the caller as AlreadyExists.
TEST_F(ProductRepositoryTest, ARefusedWriteLeavesTheTableAlone) {
  putProducts({productRow("p1", "Pan")});
  server.fail(kProductPath + "UpdateProduct", grpc::ALREADY_EXISTS, "SKU repetido");
  ProductEntity changed = await(repository().getProduct("p1"));
  changed.name = "Pan amasado";
  const auto failure = failureOf(repository().updateProduct(changed));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->callFailure(), CallFailure::AlreadyExists);
  EXPECT_EQ(queryOne("SELECT name FROM products WHERE id = 'p1'"), "Pan");
}

// Two component rows exist before the update and none may remain after it. Looking at the
// product's row alone would not show leftovers.
TEST_F(ProductRepositoryTest, AProductThatStopsBeingAPackLosesItsComponents) {
  auto pack = productRow("p1", "Pack");
  pack.isPack = true;
  putProducts({pack});
  putPack("p1", {{"a", 1}, {"b", 2}});
  product::ProductResponse answer;
  *answer.mutable_product() = productItem("p1", "Ya no es pack");
  // With a time in the answer, the fallback to the clock checked at the end would not be reached.
  answer.mutable_product()->clear_updated_at();
  server.reply(kProductPath + "UpdateProduct", answer);

  ProductEntity simple = await(repository().getProduct("p1"));
  simple.isPack = false;
  simple.packItems.clear();
  ASSERT_FALSE(failureOf(repository().updateProduct(simple)));
  EXPECT_EQ(count("product_pack_items"), 0);
  EXPECT_EQ(queryOne("SELECT updated_at FROM products WHERE id = 'p1'").toLongLong(),
            clock->now().toSecsSinceEpoch())
      << "a product answered without a time is stamped now";
}

// One delete is accepted and one fails for lack of a connection: the row of p1 goes once the
// server has agreed, and the row of p2 must survive.
TEST_F(ProductRepositoryTest, DeletingRemovesTheRowAfterTheServerAndKeepsItOnRefusal) {
  auto pack = productRow("p1", "Pack");
  pack.isPack = true;
  putProducts({pack, productRow("p2", "Pan")});
  putPack("p1", {{"p2", 1}});
  server.reply(kProductPath + "DeleteProduct", product::DeleteProductResponse());
  ASSERT_FALSE(failureOf(repository().deleteProduct("p1")));
  EXPECT_EQ(server.callsTo(kProductPath + "DeleteProduct").at(0).request<product::DeleteProductRequest>().id(), "p1");
  EXPECT_EQ(queryOne("SELECT COUNT(*) FROM products WHERE id = 'p1'"), "0");
  EXPECT_EQ(count("product_pack_items"), 1) << "its components stay";

  server.fail(kProductPath + "DeleteProduct", grpc::UNAVAILABLE, "");
  EXPECT_EQ(failureOf(repository().deleteProduct("p2"))->callFailure(), CallFailure::Unavailable);
  EXPECT_EQ(queryOne("SELECT COUNT(*) FROM products WHERE id = 'p2'"), "1");
}

// A read of a search typed over gives up: before it starts, or in the middle of its scan.
TEST_F(ProductRepositoryTest, AReadWhoseTicketIsReplacedStopsBeforeOrWhileItRuns) {
  // All 999 products match "producto", which gives the scan enough rows for a stop part way
  // through to show.
  putCatalogue(999);
  ReadTickets tickets;
  // Taking a ticket makes the earlier ones stale, so `first` is already replaced when its read
  // begins and `second` is the current one.
  const ReadTicket first = tickets.next();
  const ReadTicket second = tickets.next();
  const auto before = failureOf(repository().listProducts("o1", "producto", 1, 50, first));
  ASSERT_TRUE(before);
  EXPECT_TRUE(before->is<SupersededRead>());
  EXPECT_EQ(await(repository().listProducts("o1", "producto", 1, 50, second)).total, 999);

  // The word test of the scan replaces the ticket on its first row.
  struct Scan {
    ReadTickets* tickets;
    int rows = 0;
  } scan{&tickets};
  // Still current when the read starts, so a check made beforehand lets it through and the stop
  // must come from within the scan.
  const ReadTicket third = tickets.next();
  // Has no captures, so it converts to the plain function pointer SQLite wants; its state arrives
  // through the user data.
  const auto likeThatTypesOver = [](sqlite3_context* ctx, int, sqlite3_value**) {
    auto* s = static_cast<Scan*>(sqlite3_user_data(ctx));
    // The first row takes a new ticket, which makes `third` stale while the statement is still
    // running.
    if (s->rows++ == 0) s->tickets->next();
    // Answers "matches" for every row, so the scan is not short for lack of matches.
    sqlite3_result_int(ctx, 1);
  };
  const auto during = failureOf(database().read([&](db::SqliteConnection& c) {
    // SQLite evaluates the LIKE operator by calling the function `like` with two arguments.
    // Replacing that function puts this code inside the repository's own query without changing
    // the query.
    sqlite3_create_function(c.handle(), "like", 2, SQLITE_UTF8, &scan, likeThatTypesOver, nullptr, nullptr);
    // Puts the built-in LIKE back, whichever way the read ends.
    const auto restore = qScopeGuard([&c] { c.exec(QStringLiteral("PRAGMA case_sensitive_like = 0")); });
    // Called directly with this connection, because a function registered with SQLite exists only
    // on the connection it was given to.
    ProductRepositoryImpl::listProducts(c, "o1", "producto", 1, 50, third);
    return true;
  }));
  ASSERT_TRUE(during);
  EXPECT_TRUE(during->is<SupersededRead>()) << during->message().toStdString();
  EXPECT_LT(scan.rows, 999) << "the scan went on after it was replaced";
  // The connection is left as it was: the next read runs whole.
  EXPECT_EQ(await(repository().listProducts("o1", "producto 00", 1, 50, tickets.next())).total, 19);
}

// Runs the notifier behind the catalogue screen over the same numbered products, to test how pages
// are added to a list and what a late or failed page does to it.
class CatalogPagesTest : public ProductRepositoryTest {
 protected:
  CatalogNotifier& catalog() { return *scope.read(catalogNotifierProvider); }
  // Points into the notifier's present state and is null while loading or after a failure. Ask
  // again after each wait instead of keeping the pointer.
  const CatalogLoaded* loaded() { return std::get_if<CatalogLoaded>(&catalog().state()); }
  // The null test must come first, as there may be no loaded list to ask about loadingMore.
  bool settled() { return loaded() && !loaded()->loadingMore; }
};

TEST_F(CatalogPagesTest, PagesOfFiftyUntilEveryMatchIsLoaded) {
  // One more than a page, the smallest catalogue with a second page.
  putCatalogue(51);
  catalog().load("o1");
  // load() enters the loading state before it returns, so no wait is needed.
  EXPECT_TRUE(std::holds_alternative<CatalogLoading>(catalog().state()));
  ASSERT_TRUE(waitUntil([&] { return settled(); }));
  EXPECT_EQ(loaded()->products.size(), 50);
  EXPECT_EQ(loaded()->total, 51);
  EXPECT_TRUE(loaded()->hasMore);
  catalog().loadMore("o1");
  // The flag is up as soon as loadMore returns, which is what lets the next call be refused.
  EXPECT_TRUE(loaded()->loadingMore);
  catalog().loadMore("o1");  // refused while one runs
  ASSERT_TRUE(waitUntil([&] { return settled(); }));
  EXPECT_EQ(loaded()->products.size(), 51);
  EXPECT_EQ(loaded()->page, 2);
  EXPECT_FALSE(loaded()->hasMore);

  // Of "Producto 000" to "Producto 050" only 000 to 009 contain "00".
  catalog().search("o1", "producto 00");  // exactly ten matches: one page, nothing more
  ASSERT_TRUE(waitUntil([&] { return settled() && loaded()->search == "producto 00"; }));
  EXPECT_EQ(loaded()->products.size(), 10);
  EXPECT_FALSE(loaded()->hasMore);
}

TEST_F(CatalogPagesTest, ANextPageOfAnOlderListIsNeverAddedToANewerOne) {
  putCatalogue(120);
  catalog().load("o1");
  ASSERT_TRUE(waitUntil([&] { return settled(); }));
  catalog().search("o1", "producto 11");  // answered before the next page below
  catalog().loadMore("o1");              // of the unfiltered list still shown
  ASSERT_TRUE(waitUntil([&] { return settled() && loaded()->search == "producto 11"; }));
  // An empty read placed behind the others: when it and the pending events are through, a late
  // page has had its chance to arrive.
  ASSERT_FALSE(failureOf(database().read([](db::SqliteConnection&) { return true; })));
  flushEvents();
  EXPECT_EQ(loaded()->products.size(), 11) << "Producto 011 and 110 to 119, and nothing of the older list";
  EXPECT_EQ(loaded()->page, 1);

  // With the table gone the read fails inside the database, and the state must carry the
  // catalogue's own text and not SQLite's.
  execOn({"products"}, "DROP TABLE products");
  catalog().search("o1", "producto 1");
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<CatalogFailure>(catalog().state()); }));
  EXPECT_EQ(std::get<CatalogFailure>(catalog().state()).message, "Error inesperado al cargar los productos.");
}

TEST_F(CatalogPagesTest, AFailedNextPageLeavesTheListForAnotherTry) {
  // Ten products lie beyond the first page, so loadMore has something to ask for.
  putCatalogue(60);
  catalog().load("o1");
  ASSERT_TRUE(waitUntil([&] { return settled(); }));
  // A copy, since the state it is compared with changes while the next page is tried.
  const CatalogLoaded before = *loaded();
  execOn({"products"}, "DROP TABLE products");
  catalog().loadMore("o1");
  // The failed page must end as a loaded list with loadingMore down again; a CatalogFailure would
  // keep this wait from succeeding.
  ASSERT_TRUE(waitUntil([&] { return settled(); }));
  EXPECT_EQ(*loaded(), before);
}

}  // namespace
}  // namespace morvia::test
