// The search window's state: the local catalogue first, the server (the project's test
// server over loopback) only when the local catalogue has nothing, keyed results, late
// answers dropped, and the keys of the window, on a fake clock.
#include "core/session/api_clients.h"
#include "database/daos/tax_document_daos.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/data/pos_price_list_resolver.h"
#include "features/pos/data/pos_remote_catalog.h"
#include "features/pos/presentation/providers/pos_search_source.h"
#include "features/pos/presentation/providers/product_search_state.h"
#include "features/settings/presentation/providers/org_selling_settings_provider.h"
#include "grpc/grpc_test_server.h"
#include "pos_catalog_fixture.h"
#include "proto/product.pb.h"
#include "proto/servicecatalog.pb.h"

#include <QtGui/QKeyEvent>

#include <mutex>

namespace morvia {
namespace {

using db::test::get;
using morvia::test::waitUntil;

// Full gRPC method paths. The test server uses them both to choose a reply and to look up the
// calls it received.
const std::string kListProducts = "/product.ProductService/ListProducts";
const std::string kListServices = "/servicecatalog.ServiceCatalogService/ListServices";

// Builds a server answer in the order given. Names begin with "Remoto", so a remote hit cannot be
// mistaken for one from the local catalogue.
product::ListProductsResponse remoteProducts(std::initializer_list<std::pair<const char*, qint64>> items) {
  product::ListProductsResponse r;
  for (const auto& [id, price] : items) {
    auto* p = r.add_products();
    p->set_id(id);
    p->set_name(std::string("Remoto ") + id);
    p->set_sku(std::string("SKU-") + id);
    p->set_unit_price_cents(price);
    p->set_active(true);
  }
  return r;
}

QStringList namesOf(const QList<PosSearchHit>& hits) {
  QStringList out;
  for (const auto& h : hits) out << h.name();
  return out;
}

// Runs the window's state on the real search source, with a local database and a gRPC server in
// the same process. The fake clock drives only the typing delay; answers arrive through the event
// loop, so tests wait for them with waitUntil.
class ProductSearchStateTest : public test::PosCatalogTest {
 protected:
  void SetUp() override {
    PosCatalogTest::SetUp();
    clock = std::make_shared<FakeClock>();
    auto clients = std::make_shared<ApiClients>(server.channel(), InterceptorList{});
    source = std::make_shared<PosSearchSource>(std::make_shared<PosCatalogLocalDatasource>(database, session),
                                               std::make_shared<PosRemoteCatalog>(clients),
                                               std::make_shared<PosPriceListResolver>(database, session));
    selling = std::make_shared<OrgSellingSettingsNotifier>(session, database);
    // The names are chosen for the queries: "leche" matches two products, "pan" one, "pel" only
    // the service, and "remoto" nothing local.
    putProducts({{.id = "leche", .name = "Leche Entera", .priceCents = 1000},
                 {.id = "yogur", .name = "Yogur Leche", .priceCents = 800},
                 {.id = "pan", .name = "Pan Amasado", .priceCents = 200}});
    putServices({{.id = "corte", .name = "Corte de pelo", .pricingMode = "fixed"}});
  }
  void sells(const char* choice) {
    get(db().siiEmisorConfigDao().upsert(
        db::SiiEmisorConfigCompanion{.orgId = "o1", .sells = choice, .updatedAt = at(1)}));
    // The notifier follows the database with a delay. Waiting here keeps a window opened next from
    // searching with the previous choice.
    ASSERT_TRUE(waitUntil([&] { return selling->state().sells == orgSellsFrom(choice); }));
  }
  std::unique_ptr<ProductSearchState> open(const QString& text, const QString& store = "st1") {
    return std::make_unique<ProductSearchState>(
        [this](const PosSearchKey& key, QObject* context) {
          // Each future is kept as well as returned. Tests count them to see whether a new search
          // began, and wait on them for answers that the window itself discards.
          searches.push_back(source->search(key, context));
          return searches.back();
        },
        clock, session, selling, text, store, [this] { return source->changes(); });
  }
  // The results once the current search has answered.
  QList<PosSearchHit> settled(ProductSearchState& state) {
    // EXPECT is used because gtest's ASSERT macros cannot stand in a function that returns a
    // value. A failed search also ends the loading, so callers that care check hasError
    // themselves.
    EXPECT_TRUE(waitUntil([&] { return !state.state().results.isLoading(); }));
    return state.currentResults();
  }
  // Passes a key straight to the state without a widget. The type can be changed to a release,
  // which must not pick anything.
  SearchKeyOutcome press(ProductSearchState& state, int key, bool repeat = false,
                         QEvent::Type type = QEvent::KeyPress) {
    return state.onInputKey(QKeyEvent(type, key, Qt::NoModifier, QString(), repeat));
  }

  test::GrpcTestServer server;
  std::shared_ptr<FakeClock> clock;
  std::shared_ptr<PosSearchSource> source;
  std::shared_ptr<OrgSellingSettingsNotifier> selling;
  std::vector<QFuture<QList<PosSearchHit>>> searches;  // every search started, in order
};

TEST_F(ProductSearchStateTest, LocalHitsAreShownAndTheServerIsNeverAsked) {
  sells("both");
  server.reply(kListProducts, remoteProducts({{"r1", 100}}));
  // The price list overrides the catalogue: yogur costs 800 there and must be shown at 500.
  putListPrice("product", "yogur", 500);
  auto state = open("  leche ");
  // The spaces around the text are trimmed before it becomes the query, and so the key compared
  // below.
  EXPECT_EQ(state->state().query, "leche");
  // The constructor starts the first search itself, so the state is loading before any key or text
  // arrives.
  EXPECT_TRUE(state->state().results.isLoading());
  const auto hits = settled(*state);
  EXPECT_EQ(namesOf(hits), (QStringList{"Leche Entera", "Yogur Leche"}));
  EXPECT_EQ(hits[1].product()->unitPriceCents, 500) << "local products come priced";
  // The key joins organisation, query, what is sold and store. A change in one of them calls for a
  // new search.
  EXPECT_EQ(state->key(), (PosSearchKey{"o1", "leche", OrgSells::both, "st1"}));

  auto one = open("pel");
  EXPECT_EQ(namesOf(settled(*one)), QStringList{"Corte de pelo"}) << "a single local service";
  EXPECT_TRUE(server.calls().empty()) << "local hits, however few, keep the server out";
}

// A local search that fails is said in the window, never shown as "nothing found", and
// the server is not asked in its place; a price list that cannot be read fails it too.
TEST_F(ProductSearchStateTest, AFailedLocalSearchIsShownAsAFailure) {
  sells("both");
  server.reply(kListProducts, remoteProducts({{"r1", 100}}));
  // Only the price list goes first. The products can still be found, so the error must come from
  // pricing them and must not fall back to catalogue prices.
  db::test::RawFile(path()).exec("DROP TABLE price_list_items");
  auto priced = open("leche");
  EXPECT_TRUE(waitUntil([&] { return !priced->state().results.isLoading(); }));
  ASSERT_TRUE(priced->state().results.hasError());
  EXPECT_EQ(priced->state().results.error().message(), "No se pudo leer la lista de precios de este terminal.");

  // Now the catalogue itself cannot be read, and the message has to name that cause instead.
  db::test::RawFile(path()).exec("DROP TABLE products");
  auto broken = open("pan");
  EXPECT_TRUE(waitUntil([&] { return !broken->state().results.isLoading(); }));
  ASSERT_TRUE(broken->state().results.hasError());
  EXPECT_EQ(broken->state().results.error().message(), "No se pudo leer el catálogo de este terminal.");
  EXPECT_TRUE(server.calls().empty());
}

// The open window follows the catalogue: a price changed meanwhile shows without a new
// query, the highlight stays, and nothing is searched again while nothing changes.
TEST_F(ProductSearchStateTest, ResultsFollowCatalogueAndPriceChanges) {
  auto state = open("leche");
  ASSERT_EQ(namesOf(settled(*state)), (QStringList{"Leche Entera", "Yogur Leche"}));
  // Two presses take the highlight from -1 to 0 and then to 1, the yogur row whose price changes
  // below.
  press(*state, Qt::Key_Down);
  press(*state, Qt::Key_Down);
  ASSERT_EQ(state->state().highlight, 1);
  // Any refresh still queued is let through before counting, so the later comparison sees only
  // searches caused by the changes.
  morvia::test::flushEvents();
  const size_t searched = searches.size();

  const auto priceOf = [&](const QString& name) -> qint64 {
    for (const PosSearchHit& hit : state->currentResults())
      if (hit.name() == name) return hit.product()->unitPriceCents;
    // Stands for a product that is not listed, which no expected price can equal, so the wait goes
    // on.
    return -1;
  };
  putListPrice("product", "yogur", 650);
  ASSERT_TRUE(waitUntil([&] { return priceOf("Yogur Leche") == 650; })) << "the price list";
  EXPECT_EQ(state->state().highlight, 1) << "a refresh keeps the highlight";
  // The id already exists, so this updates the row. Leche has no list price, and the new catalogue
  // price shows directly.
  putProducts({{.id = "leche", .name = "Leche Entera", .priceCents = 1190}});
  ASSERT_TRUE(waitUntil([&] { return priceOf("Leche Entera") == 1190; })) << "the catalogue";
  putProducts({{.id = "kefir", .name = "Kefir de leche", .priceCents = 2000}});
  EXPECT_TRUE(waitUntil([&] { return state->currentResults().size() == 3; })) << "a new product that matches";
  EXPECT_GT(searches.size(), searched);

  // After close() the count must stay still even though the price list changes again.
  state->close();
  const size_t closedAt = searches.size();
  putListPrice("product", "yogur", 700);
  morvia::test::flushEvents();
  EXPECT_EQ(searches.size(), closedAt) << "a closed window searches no more";
}

TEST_F(ProductSearchStateTest, TheServerAnswersWhenBothLocalListsAreEmpty) {
  sells("both");
  // Sent as r2 before r1 and expected as r1 before r2, so the hits are put in order and not shown
  // as received.
  server.reply(kListProducts, remoteProducts({{"r2", 3000}, {"r1", 2000}}));
  servicecatalog::ListServicesResponse services;
  auto* s = services.add_services();
  s->set_id("rs");
  s->set_name("Remoto servicio");
  s->set_unit_price_cents(900);
  s->set_net_price_cents(756);
  s->set_pricing_mode("hourly");
  server.reply(kListServices, services);
  // r1 has a list price and r2 has none, so only r1 may change, from 2000 to 1500.
  putListPrice("product", "r1", 1500);
  // The service takes both figures from the list: the net price of 1000 replaces the 756 sent by
  // the server.
  putListPrice("service", "rs", 1190, 1000);

  auto state = open("remoto");
  const auto hits = settled(*state);
  ASSERT_EQ(namesOf(hits), (QStringList{"Remoto r1", "Remoto r2", "Remoto servicio"}));
  EXPECT_EQ(hits[0].product()->unitPriceCents, 1500) << "remote products take the local price list";
  EXPECT_EQ(hits[2].service()->netPriceCents, 1000);
  EXPECT_TRUE(hits[2].service()->isHourly());
  const auto productCall = server.callsTo(kListProducts).at(0).request<product::ListProductsRequest>();
  EXPECT_EQ(productCall.search(), "remoto");
  EXPECT_EQ(productCall.page(), 1);
  EXPECT_EQ(productCall.page_size(), 80);
  const auto serviceCall = server.callsTo(kListServices).at(0).request<servicecatalog::ListServicesRequest>();
  EXPECT_EQ(serviceCall.page(), 1);
  EXPECT_EQ(serviceCall.page_size(), 80);
}

TEST_F(ProductSearchStateTest, WhatTheOrganisationSellsAndTheStoreDecideTheSources) {
  server.reply(kListProducts, remoteProducts({{"r1", 100}}));
  server.fail(kListServices, grpc::StatusCode::UNAVAILABLE, "caído");

  // Products only, no store: no local products, so the server is asked.
  sells("products");
  // Without a store no local product is offered, so "leche" goes to the server although the local
  // catalogue has two matches.
  auto noStore = open("leche", "");
  EXPECT_EQ(namesOf(settled(*noStore)), QStringList{"Remoto r1"});
  EXPECT_EQ(server.callsTo(kListServices).size(), 0u) << "an organisation that sells products only";

  // Both, no store: the local services still count; with none of them matching, the
  // server is asked for both and the failing services call counts as empty.
  // The new search may already have answered once `sells` returns (waiting turns the
  // event loop), so the loading state is caught as it is published.
  bool searchedAgain = false;
  // The connection is tied to noStore as its context, so it ends with the window.
  QObject::connect(noStore.get(), &NotifierBase::changed, noStore.get(),
                   [&] { searchedAgain = searchedAgain || noStore->state().results.isLoading(); });
  sells("both");
  EXPECT_TRUE(searchedAgain || noStore->state().results.isLoading()) << "a new selling choice is a new key";
  EXPECT_EQ(namesOf(settled(*noStore)), QStringList{"Remoto r1"});
  // The first call to the services list: the search made while only products were sold did not ask
  // for it.
  EXPECT_EQ(server.callsTo(kListServices).size(), 1u);
  auto services = open("corte", "");
  EXPECT_EQ(namesOf(settled(*services)), QStringList{"Corte de pelo"});
  // Two calls in all, one for each selling choice of the first window. "corte" was found locally
  // and added none.
  EXPECT_EQ(server.callsTo(kListProducts).size(), 2u);

  // Services only: local products are not searched even with a store. The server's list
  // failing with nothing found fails the search (the product may exist); once the server
  // answers again, Enter searches again and an empty answer is "nothing found".
  sells("services");
  // This window has a store and local products that match, yet nothing may be found, because the
  // choice excludes products before either source is asked.
  auto onlyServices = open("leche");
  EXPECT_TRUE(settled(*onlyServices).isEmpty());
  ASSERT_TRUE(onlyServices->state().results.hasError()) << "a failed source read as nothing found";
  EXPECT_EQ(onlyServices->state().results.error().message(), kPosServerSearchFailed);
  EXPECT_EQ(server.callsTo(kListProducts).size(), 2u) << "an organisation that sells services only";
  server.reply(kListServices, servicecatalog::ListServicesResponse());
  const auto servicesAsked = server.callsTo(kListServices).size();
  // On a failed search Enter serves as a retry, where on results it would pick. The call count
  // further down confirms exactly one new request.
  EXPECT_TRUE(press(*onlyServices, Qt::Key_Return).handled);
  EXPECT_TRUE(settled(*onlyServices).isEmpty());
  EXPECT_FALSE(onlyServices->state().results.hasError());
  EXPECT_EQ(server.callsTo(kListServices).size(), servicesAsked + 1);
  server.fail(kListServices, grpc::StatusCode::UNAVAILABLE, "caído");

  // Signed out: no local hits and no server call.
  const auto callsBefore = server.calls().size();
  signOut();
  auto signedOut = open("leche");
  EXPECT_TRUE(settled(*signedOut).isEmpty());
  EXPECT_EQ(signedOut->key().orgId, "");
  EXPECT_EQ(server.calls().size(), callsBefore);
}

// The second keystroke comes at 200 ms and restarts the delay. At 549 ms the first one would long
// have fired, but the query is still "pan"; one more millisecond completes 350 since the last
// keystroke.
TEST_F(ProductSearchStateTest, TypingWaits350MsEnterAndClearActAtOnce) {
  auto state = open("pan");
  ASSERT_EQ(settled(*state).size(), 1);

  state->onSearch("lec");
  clock->advance(200);
  state->onSearch("leche ");
  clock->advance(349);
  EXPECT_EQ(state->state().query, "pan") << "each keystroke restarts the wait";
  EXPECT_TRUE(state->state().typingPending);
  clock->advance(1);
  EXPECT_EQ(state->state().query, "leche");
  EXPECT_FALSE(state->state().typingPending);
  EXPECT_EQ(settled(*state).size(), 2);

  // Enter while typing is pending searches at once and picks nothing, even when the
  // list on show has a single result.
  state->onSearch("pan");
  // The old results stay on show while typing is pending, which is why Enter must not act on them.
  ASSERT_EQ(state->currentResults().size(), 2);
  state->onSearch("amasado");
  auto enter = press(*state, Qt::Key_Return);
  EXPECT_TRUE(enter.handled);
  EXPECT_FALSE(enter.pick);
  EXPECT_EQ(state->state().query, "amasado");
  // Enter cancelled the waiting timer, so the same text is not searched a second time later.
  EXPECT_EQ(clock->pendingTimers(), 0);
  ASSERT_EQ(settled(*state).size(), 1);
  enter = press(*state, Qt::Key_Enter);
  ASSERT_TRUE(enter.pick) << "keypad Enter with one result and no highlight picks it";
  EXPECT_EQ(enter.pick->product()->id, "pan");

  state->onSearch("x");
  state->onSearch("");
  state->onClear();
  EXPECT_EQ(state->state().query, "");
  // Clearing also drops the delay started by the two edits above, so no late search follows it.
  EXPECT_EQ(clock->pendingTimers(), 0);
  EXPECT_EQ(settled(*state).size(), 3) << "the empty query lists every active product";
}

TEST_F(ProductSearchStateTest, EnterAndArrowsWorkOnTheCurrentResults) {
  auto state = open("leche");
  ASSERT_EQ(settled(*state).size(), 2);
  EXPECT_FALSE(press(*state, Qt::Key_Return).pick) << "two results and no highlight: nothing";
  EXPECT_EQ(press(*state, Qt::Key_Up).scroll, SearchKeyOutcome::ScrollEdge::none) << "already without a row";
  const auto down = press(*state, Qt::Key_Down);
  EXPECT_TRUE(down.handled);
  // The outcome names the edge towards which the list must scroll to show the new row: bottom for
  // Down and top for Up.
  EXPECT_EQ(down.scroll, SearchKeyOutcome::ScrollEdge::bottom);
  // The two repeats go from row 0 to 1 and then stay at 1, since there are only two results.
  press(*state, Qt::Key_Down, true);
  press(*state, Qt::Key_Down, true);
  EXPECT_EQ(state->state().highlight, 1) << "held down stops at the last row";
  // A held Enter is consumed without acting, so one long press cannot run on into further picks.
  EXPECT_TRUE(press(*state, Qt::Key_Return, true).handled) << "a repeated Enter is consumed";
  EXPECT_FALSE(press(*state, Qt::Key_Return, false, QEvent::KeyRelease).pick);
  const auto pick = press(*state, Qt::Key_Return);
  ASSERT_TRUE(pick.pick);
  EXPECT_EQ(pick.pick->name(), "Yogur Leche");
  EXPECT_EQ(press(*state, Qt::Key_Up).scroll, SearchKeyOutcome::ScrollEdge::top);
  press(*state, Qt::Key_Up);
  EXPECT_EQ(state->state().highlight, -1) << "up from the first row leaves no row";

  press(*state, Qt::Key_Down);
  // The text is the same as the current query, yet going through the delay still clears the
  // highlight.
  state->onSearch("leche");
  clock->advance(350);
  EXPECT_EQ(state->state().highlight, -1) << "a new query starts without a highlight";
  EXPECT_FALSE(press(*state, Qt::Key_A).handled) << "other keys belong to the field";
  EXPECT_TRUE(press(*state, Qt::Key_Escape).dismiss);

  // While a search runs the list is empty, so Enter and the arrows find nothing.
  state->onSearch("pan");
  clock->advance(350);
  // The fake clock fires the timer inside advance, so the loading state can be checked before the
  // event loop delivers an answer.
  ASSERT_TRUE(state->state().results.isLoading());
  EXPECT_FALSE(press(*state, Qt::Key_Return).pick);
  // With a count of 0 the highlight stays at -1, so no row is already marked when the results
  // arrive.
  press(*state, Qt::Key_Down);
  EXPECT_EQ(state->state().highlight, -1);
}

TEST_F(ProductSearchStateTest, AnAnswerForAKeyNoLongerShownIsDropped) {
  std::mutex m;
  std::vector<std::shared_ptr<test::ServerCall>> held;
  // The handler keeps each call open instead of replying, so the test decides when an answer
  // arrives. The mutex is there because the server may run it on another thread.
  server.handle(kListProducts, [&](const std::shared_ptr<test::ServerCall>& call) {
    std::lock_guard lock(m);
    held.push_back(call);
  });
  auto heldCount = [&] {
    std::lock_guard lock(m);
    return held.size();
  };
  auto state = open("remoto");  // nothing local: the server is asked, and holds
  ASSERT_TRUE(waitUntil([&] { return heldCount() == 1; }));
  state->onSearch("leche");
  clock->advance(350);
  ASSERT_EQ(namesOf(settled(*state)), (QStringList{"Leche Entera", "Yogur Leche"}));

  held.at(0)->write(remoteProducts({{"late", 1}}));
  held.at(0)->finish();
  // The window shows no sign of the late answer, so the test waits on the recorded future of the
  // first search instead.
  ASSERT_TRUE(waitUntil([&] { return searches.at(0).isFinished(); }));
  EXPECT_EQ(namesOf(searches.at(0).result()), QStringList{"Remoto late"}) << "the old key did get its answer";
  // Gives the late answer its chance to reach the window before the test checks that the list is
  // unchanged.
  morvia::test::flushEvents();
  EXPECT_EQ(namesOf(state->currentResults()), (QStringList{"Leche Entera", "Yogur Leche"}));

  // Coming back to the earlier query searches again.
  state->onSearch("remoto");
  clock->advance(350);
  // A second request proves that the earlier answer was not kept and reused for the same query.
  ASSERT_TRUE(waitUntil([&] { return heldCount() == 2; }));
  held.at(1)->write(remoteProducts({{"again", 1}}));
  held.at(1)->finish();
  EXPECT_EQ(namesOf(settled(*state)), QStringList{"Remoto again"});

  // Closing drops whatever is still on its way.
  state->onSearch("otro");
  clock->advance(350);
  ASSERT_TRUE(waitUntil([&] { return heldCount() == 3; }));
  state->close();
  held.at(2)->write(remoteProducts({{"closed", 1}}));
  held.at(2)->finish();
  ASSERT_TRUE(waitUntil([&] { return searches.back().isFinished(); }));
  morvia::test::flushEvents();
  // The closed state stays as it was, still loading, because the answer that would have ended it
  // is ignored.
  EXPECT_TRUE(state->state().results.isLoading());
  state->onSearch("pan");
  EXPECT_EQ(clock->pendingTimers(), 0) << "a closed window starts no timer";
}

}  // namespace
}  // namespace morvia
