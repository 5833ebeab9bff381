// Moving the terminal to another store: the local rules, the server's answer, the
// record, the price lists that follow, and the stores the user may choose.
#include "auth_fixture.h"
#include "core/session/session_provider.h"
#include "features/device/domain/entities/device_exception.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/store_switcher.h"
#include "proto/device.pb.h"
#include "proto/store.pb.h"
#include "grpc/test_routes.h"

using namespace morvia;
using namespace morvia::test;

namespace {

using namespace test_routes;
// Follows a move of the terminal from store s-1 to this one. Local rules come first, and a move
// they block sends nothing; a refusal by the server leaves the record alone; an accepted move
// updates the record, clears the organisation's price data and pulls it again. The seeded rows,
// the enrolment and the blocker query all use device d-1, and they have to agree for the rules to
// apply. The last test covers the list of stores offered, which depends on the session.
const StoreEntity kNorte{"s-2", "Norte", "Av. 2", "", "", "pl-2"};

class StoreSwitchTest : public AuthFixture {
 protected:
  // Returns void because ASSERT_TRUE needs that. A failure here leaves only this helper, and the
  // calling test goes on.
  void enrol() {
    DeviceInfoEntity e;
    e.id = "d-1";
    e.storeId = "s-1";
    e.storeName = "Centro";
    e.name = "Caja 1";
    e.certFingerprint = "fp";
    e.createdAt = "c";
    ASSERT_TRUE(settle(scope.read(deviceInfoProvider)->save(e)).ok);
  }
  void sale(const QString& id, const QString& sync) {
    exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, created_at, updated_at, status, sync_status) "
                        "VALUES ('%1', 's-1', 'd-1', 0, 0, 'completed', '%2')")
             .arg(id, sync));
  }
  // closed_at is left out, which is what makes the shift open. open_synced_at is set, so the shift
  // has nothing waiting to be sent and blocks only by being open.
  void openShift() {
    exec("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at, open_synced_at) "
         "VALUES ('open', 's-1', 'd-1', 'c', 10, 11)");
  }
  // Three outcomes: no value means the move is free, a text is the reason against it, and "FAILED"
  // means the check itself did not complete.
  std::optional<QString> blocker() { return settle(storeSwitchBlocker(database(), "d-1")).value.value_or("FAILED"); }
  Settled<void> switchTo(const StoreEntity& store) { return settle(scope.read(storeSwitcherProvider)->switchTo(store)); }
  QString storeOfRecord() { return scope.read(deviceInfoProvider)->record()->storeId; }
};

// Rows are only added, never removed, and each new one belongs to a stronger rule. A changed
// message therefore proves precedence: open shift before unsent sales, unsent sales before cash
// movements.
TEST_F(StoreSwitchTest, TheBlockingRulesApplyInTheirOrder) {
  EXPECT_EQ(blocker(), std::nullopt);
  exec("INSERT INTO sii_dte_local (sale_local_id, created_at) VALUES ('x', 0)");
  EXPECT_EQ(blocker(), std::nullopt) << "a pending tax document alone does not block";
  // A shift that is closed and fully sent. The movement below needs a shift to belong to, and this
  // one triggers no rule itself.
  exec("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at, open_synced_at, closed_at, "
       "close_synced_at) VALUES ('done', 's-1', 'd-1', 'c', 0, 1, 2, 3)");
  exec("INSERT INTO local_cash_movements (id, shift_local_id, kind, amount_cents, reason, created_at) "
       "VALUES ('m-1', 'done', 'out', 500, 'vuelto', 1)");
  EXPECT_EQ(blocker(), "Hay movimientos de caja sin enviar al servidor. Espera a que se sincronicen.");
  // A failed upload counts as unsent. With one sale the message is in the singular; the pending
  // one added next makes it 2 and switches to the plural.
  sale("v-1", "failed");
  EXPECT_EQ(blocker(), "Hay 1 venta sin enviar al servidor. Espera a que se sincronice.");
  sale("v-2", "pending");
  EXPECT_EQ(blocker(), "Hay 2 ventas sin enviar al servidor. Espera a que se sincronicen.");
  openShift();
  EXPECT_EQ(blocker(), "La caja está abierta. Ciérrala antes de cambiar de sucursal.");
}

TEST_F(StoreSwitchTest, AnOpenCashSessionBlocksEvenWithNothingToUpload) {
  openShift();
  EXPECT_EQ(blocker(), "La caja está abierta. Ciérrala antes de cambiar de sucursal.");
  enrol();
  auto done = switchTo(kNorte);
  ASSERT_TRUE(done.failure);
  EXPECT_TRUE(StoreSwitchBlockedException::isStoreSwitchBlocked(*done.failure));
  EXPECT_EQ(done.failure->message(), "La caja está abierta. Ciérrala antes de cambiar de sucursal.");
  // The local rule decides before the network is used, so the server must not have been called.
  EXPECT_TRUE(server.calls().empty());
  EXPECT_EQ(storeOfRecord(), "s-1");
  // The same reason is available from the provider without trying a move.
  EXPECT_EQ(settle(scope.read(storeSwitchBlockerProvider)->load()).value,
            std::optional<QString>("La caja está abierta. Ciérrala antes de cambiar de sucursal."));
}

TEST_F(StoreSwitchTest, WithoutAMoveToMakeNothingIsAsked) {
  // The outer value says that the check succeeded, the empty inner one that there is no reason
  // against a move, even with no enrolment.
  EXPECT_EQ(settle(scope.read(storeSwitchBlockerProvider)->load()).value, std::optional<std::optional<QString>>(std::optional<QString>()));
  // Having nothing to move counts as success, not as an error; the same holds below for the store
  // the terminal is already in.
  EXPECT_TRUE(switchTo(kNorte).ok);  // no enrolment
  enrol();
  EXPECT_TRUE(switchTo(StoreEntity{"s-1", "Centro", "", "", "", ""}).ok);  // already there
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(StoreSwitchTest, TheServersRefusalsReachTheUserAndLeaveTheRecord) {
  enrol();
  struct Case {
    grpc::StatusCode status;
    std::string serverMessage;
    // Expected kind of the failure: true for a blocked switch, false for a general device error.
    bool blocked;
    QString message;
  };
  // FAILED_PRECONDITION and UNAVAILABLE count as a blocked switch, the other two as device errors.
  // The server's own text, as in "Turno abierto en Caja 1", replaces the default wording, and
  // NOT_FOUND shows its number, 5.
  const std::vector<Case> cases{
      {grpc::FAILED_PRECONDITION, "", true, "El terminal tiene una caja abierta."},
      {grpc::FAILED_PRECONDITION, "Turno abierto en Caja 1", true, "Turno abierto en Caja 1"},
      {grpc::UNAVAILABLE, "", true, "Cambiar de sucursal requiere conexión con el servidor."},
      {grpc::DEADLINE_EXCEEDED, "", false, "La solicitud tardó demasiado. Intenta de nuevo."},
      {grpc::NOT_FOUND, "", false, "Error desconocido (5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    server.fail(kUpdate, c.status, c.serverMessage);
    auto done = switchTo(kNorte);
    ASSERT_TRUE(done.failure);
    EXPECT_EQ(StoreSwitchBlockedException::isStoreSwitchBlocked(*done.failure), c.blocked);
    // The two kinds exclude each other, so each failure must be exactly one of them.
    EXPECT_EQ(DeviceException::isDeviceException(*done.failure), !c.blocked);
    EXPECT_EQ(done.failure->message(), c.message);
    EXPECT_EQ(storeOfRecord(), "s-1");
  }
  EXPECT_TRUE(syncRunner->runs.empty());
}

TEST_F(StoreSwitchTest, AMoveUpdatesTheRecordAndPullsTheNewStoresPricesFromScratch) {
  storeSession("org-1");
  enrol();
  // The answer is a default message, so the new name and address in the record have to come from
  // the store passed to switchTo.
  server.reply(kUpdate, device::UpdateDeviceStoreResponse());
  // One row for each organisation, to show that only the rows of the session's organisation are
  // cleared.
  for (const char* org : {"org-1", "org-2"})
    exec(QStringLiteral("INSERT INTO price_list_items (org_id, kind, item_id, price_list_id, unit_price_cents, "
                        "net_price_cents, active, updated_at) VALUES ('%1', 'product', 'p', 'pl-1', 100, 84, 1, 0)")
             .arg(QLatin1String(org)));
  prefs->setValue("price_lists_last_update_at_org-1", "2026-01-01T00:00:00");
  prefs->setValue("price_lists_last_update_at_org-2", "2026-01-01T00:00:00");
  // Both start with values the checks reject, so the test also fails if the pull never runs.
  bool watermarkGoneAtPull = false;
  qint64 itemsAtPull = -1;
  // Looks at the data at the moment of the pull. Checks made after the switch could not show that
  // the watermark and the old rows went first, and a watermark still present would ask only for
  // newer changes.
  syncRunner->onRun = [&](const RecordingSyncRunner::Run&) {
    watermarkGoneAtPull = !prefs->contains("price_lists_last_update_at_org-1");
    itemsAtPull = count("price_list_items");
  };

  ASSERT_TRUE(switchTo(kNorte).ok);
  auto request = server.callsTo(kUpdate).at(0).request<device::UpdateDeviceStoreRequest>();
  EXPECT_EQ(request.device_id(), "d-1");
  EXPECT_EQ(request.store_id(), "s-2");
  const auto record = scope.read(deviceInfoProvider)->record();
  EXPECT_EQ(record->storeId, "s-2");
  EXPECT_EQ(record->storeName, "Norte");
  EXPECT_EQ(record->storeAddress, "Av. 2");
  EXPECT_EQ(queryOne("SELECT store_id || '|' || store_name FROM device_info_local"), "s-2|Norte");
  EXPECT_TRUE(prefs->string("device_info_backup").contains(R"("store_id":"s-2")"));
  // A move pulls the price lists alone; the signing certificate is asked for at enrolment, not
  // here.
  ASSERT_EQ(syncRunner->runs.size(), 1u);
  EXPECT_EQ(syncRunner->runs[0].entity, "price_lists");
  EXPECT_EQ(syncRunner->runs[0].orgId, "org-1");
  EXPECT_TRUE(watermarkGoneAtPull);
  EXPECT_EQ(itemsAtPull, 1);  // the other organisation's row
  EXPECT_TRUE(prefs->contains("price_lists_last_update_at_org-2"));
}

TEST_F(StoreSwitchTest, TheSessionsStoresLimitTheChoice) {
  store::GetStoresByOrgResponse answer;
  for (const char* id : {"s-1", "s-2", "s-3"}) answer.add_stores()->set_id(id);
  server.reply(kStores, answer);
  // Reduces a result to its ids and keeps their order. A failed load also becomes an empty list.
  auto ids = [](const Settled<QList<StoreEntity>>& s) {
    QStringList out;
    for (const StoreEntity& e : s.value.value_or(QList<StoreEntity>())) out << e.id;
    return out;
  };
  // The same object is used for all three loads, so it has to read the session again each time.
  auto selectable = scope.read(selectableStoresProvider);
  EXPECT_EQ(ids(settle(selectable->load())), QStringList());
  EXPECT_TRUE(server.calls().empty()) << "without a session nothing is asked";
  storeSession("org-1", {"s-3", "s-1"});
  // The session names s-3 before s-1, but the result keeps the server's order: the session's list
  // filters and does not sort.
  EXPECT_EQ(ids(settle(selectable->load())), QStringList({"s-1", "s-3"}));
  storeSession("org-1");
  // A session stored without a list of stores sets no limit, so all three are offered.
  EXPECT_EQ(ids(settle(selectable->load())), QStringList({"s-1", "s-2", "s-3"}));
}

}  // namespace
