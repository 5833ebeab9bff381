// The locations of a store over the loopback test server: the editor's state with its
// optimistic reorder, the kept active locations of a store, and a store's first location.
#include "core/providers/scope.h"
#include "features/stock/presentation/providers/locations_notifier.h"
#include "features/stock/presentation/providers/stock_providers.h"
#include "stock_test_server.h"
#include "test_helpers.h"

namespace morvia::test {
namespace {

// Puts the base fixture's client in place of the scope's datasource, so the providers read from
// this scope talk to the loopback server.
class LocationsTest : public StockServerTest {
 protected:
  LocationsTest() {
    scope.overrideValue(stockGrpcDatasourceProvider, client);
    // Positions matter: the tests pick rows by index, and "c" is the one inactive location.
    for (const auto& [id, name, code, active] : {std::tuple{"a", "Bodega", "BOD", true}, {"b", "Vitrina", "VIT", true},
                                                 {"c", "Frío", "FRI", false}}) {
      *stored.add_locations() = locationMessage(id, name, code, active);
    }
    // Set for all the tests here; the one that needs a failing list replaces it with server.fail.
    server.reply(stockPath("ListLocations"), stored);
  }

  // Reduces the rows to their ids, so a comparison is about order and membership and ignores names
  // or sort numbers.
  static QStringList idsOf(const QList<LocationEntity>& locations) {
    QStringList ids;
    for (const auto& l : locations) ids.append(l.id);
    return ids;
  }

  Scope scope;
  stock::ListLocationsResponse stored;
};

TEST_F(LocationsTest, ReorderShowsTheNewOrderAtOnceThenTheServersAnswer) {
  auto notifier = scope.read(locationsProvider);
  await(notifier->load("st1"));
  // The editor has to ask for inactive locations too, or "c" would be missing from the list being
  // reordered.
  EXPECT_TRUE(lastRequest<stock::ListLocationsRequest>("ListLocations").include_inactive());
  ASSERT_EQ(notifier->state().kind, LocationsState::Kind::loaded);

  stock::ListLocationsResponse answer;
  // Takes the stored rows at 1, 2 and 0, which gives b, c, a: the same order that the move below
  // asks for.
  for (const int i : {1, 2, 0}) *answer.add_locations() = stored.locations(i);
  answer.mutable_locations(0)->set_sort_order(7);  // the server's own numbering wins
  server.reply(stockPath("ReorderLocations"), answer);
  // Target 3 is one past the last index of three rows, so "a" goes from the front to the end.
  const auto moved = moveLocation(notifier->state().locations, 0, 3);
  auto reordered = notifier->reorder("st1", moved);
  // Read before anything waits for the reply, so this order can only come from the notifier's own
  // change of state.
  EXPECT_EQ(idsOf(notifier->state().locations), (QStringList{"b", "c", "a"}));
  ASSERT_FALSE(failureOf(reordered));
  const auto request = lastRequest<stock::ReorderLocationsRequest>("ReorderLocations");
  EXPECT_EQ(request.store_id(), "st1");
  ASSERT_EQ(request.location_ids_size(), 3);
  EXPECT_EQ(request.location_ids(2), "a");
  // The local move knows nothing of a 7, so finding it on the first row shows that the answer
  // replaced the optimistic list.
  EXPECT_EQ(notifier->state().locations.value(0).sortOrder, 7);
}

TEST_F(LocationsTest, ARefusedReorderRestoresTheServersOrderAndFails) {
  auto notifier = scope.read(locationsProvider);
  await(notifier->load("st1"));
  // The server's text is expected to reach the caller word for word.
  server.fail(stockPath("ReorderLocations"), grpc::StatusCode::FAILED_PRECONDITION, "Hay un conteo abierto");
  auto reordered = notifier->reorder("st1", moveLocation(notifier->state().locations, 0, 3));
  const auto failure = failureOf(reordered);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->message(), "Hay un conteo abierto");
  // A refusal fails the returned future but does not turn the editor into its error state; the
  // list stays usable.
  EXPECT_EQ(notifier->state().kind, LocationsState::Kind::loaded);
  EXPECT_EQ(idsOf(notifier->state().locations), (QStringList{"a", "b", "c"}));
}

TEST_F(LocationsTest, ACreateReloadsAndARefusedOneKeepsTheList) {
  auto notifier = scope.read(locationsProvider);
  await(notifier->load("st1"));
  stock::LocationResponse created;
  *created.mutable_location() = locationMessage("d", "Sala", "SAL");
  server.reply(stockPath("CreateLocation"), created);
  ASSERT_FALSE(failureOf(notifier->create("st1", {"Sala", "SAL", "floor", 3})));
  const auto request = lastRequest<stock::CreateLocationRequest>("CreateLocation");
  EXPECT_EQ(request.sort_order(), 3);
  EXPECT_EQ(request.type(), "floor");
  // One call from load and one from the reload after the create. The canned list never gains "d",
  // so the reload is proved by counting calls and not by looking for the new row.
  EXPECT_EQ(server.callsTo(stockPath("ListLocations")).size(), 2u);

  server.fail(stockPath("UpdateLocation"), grpc::StatusCode::ALREADY_EXISTS, "Código repetido");
  EXPECT_EQ(failureMessageOf(notifier->update("st1", "a", {"Bodega", "BOD", "warehouse", 0}, false)), "Código repetido");
  // Still two: a refused update does not read the list again.
  EXPECT_EQ(server.callsTo(stockPath("ListLocations")).size(), 2u);
  EXPECT_EQ(notifier->state().kind, LocationsState::Kind::loaded);
}

TEST_F(LocationsTest, AFailedLoadIsTheErrorState) {
  server.fail(stockPath("ListLocations"), grpc::StatusCode::UNAVAILABLE, "");
  auto notifier = scope.read(locationsProvider);
  // Unlike reorder, create and update, a failed load does not fail its future; the failure is
  // found in the state alone.
  EXPECT_FALSE(failureOf(notifier->load("st1")));
  EXPECT_EQ(notifier->state(), LocationsState::error("No se pudo conectar con el servidor."));
}

TEST_F(LocationsTest, StoreLocationsAreTheActiveOnesAndAnEmptyStoreAsksNothing) {
  // With no store the value is there at once, without waiting, and the next check shows that the
  // server was not asked.
  EXPECT_TRUE(scope.read(storeLocationsProvider, QString())->state().hasValue());
  EXPECT_TRUE(server.calls().empty());
  auto active = scope.read(storeLocationsProvider, QString("st1"));
  ASSERT_TRUE(waitUntil([&] { return active->state().hasValue(); }));
  // Leaving out inactive locations is asked of the server through this flag; the canned reply
  // still holds all three rows.
  EXPECT_FALSE(lastRequest<stock::ListLocationsRequest>("ListLocations").include_inactive());
  EXPECT_EQ(scope.read(storeLocationsProvider, QString("st1")), active);  // kept
}

TEST_F(LocationsTest, DefaultLocationIsAFirstWarehouseAndRefreshesTheStoresLocations) {
  // Read first so that there is a built instance for this store to compare with after the
  // creation.
  auto before = scope.read(storeLocationsProvider, QString("st1"));
  stock::LocationResponse created;
  *created.mutable_location() = locationMessage("n", "Bodega", "BOD");
  server.reply(stockPath("CreateLocation"), created);
  EXPECT_EQ(await(createDefaultLocation(scope, "st1")).id, "n");
  const auto request = lastRequest<stock::CreateLocationRequest>("CreateLocation");
  EXPECT_EQ(request.store_id(), "st1");
  EXPECT_EQ(request.code(), "BOD");
  EXPECT_EQ(request.name(), "Bodega");
  EXPECT_EQ(request.type(), "warehouse");
  EXPECT_EQ(request.sort_order(), 0);
  // A different instance means the kept one was dropped and built again, which is how screens get
  // to see the new location.
  ASSERT_TRUE(waitUntil([&] { return scope.read(storeLocationsProvider, QString("st1")) != before; }));
}

}  // namespace
}  // namespace morvia::test
