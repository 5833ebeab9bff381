// When the terminal talks to the server: the start-up synchronisation and its order, the
// outbox order, the background poller on the fake clock, the connectivity trigger, and
// the reference data kept on failures. The pulls are recording syncables (the pulls
// themselves have their own suite); everything else runs for real against the loopback
// test server and a real database file.
#include "sync_push_fixture.h"

#include "database/app_database.h"
#include "features/sync/domain/org_background_services.h"
#include "features/sync/domain/sale_sync_services.h"
#include "features/sync/domain/app_lifecycle.h"
#include "features/sync_engine/data/schedule/background_sync_poller.h"
#include "features/sync_engine/data/schedule/connectivity_sync_trigger.h"
#include "features/sync_engine/data/schedule/outbox_runner.h"
#include "features/sync_engine/data/schedule/reference_data_sync.h"
#include "features/sync_engine/data/schedule/sync_coordinator.h"
#include "features/sync_engine/data/sync_push_bindings.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "platform/future.h"
#include "proto/acteco.pb.h"
#include "proto/city.pb.h"
#include "proto/parameters.pb.h"
#include "proto/paymentkind.pb.h"
#include "proto/shift.pb.h"

namespace morvia::test {
namespace {

// A pull that notes its runs in the journal and answers what the test sets.
class RecordingSyncable final : public Syncable {
 public:
  // The journal is held by reference: it belongs to the fixture's base class and outlives the
  // syncables, which are members of the derived one.
  RecordingSyncable(QString entity, Journal& journal) : entity_(std::move(entity)), journal_(journal) {}
  QString entity() const override { return entity_; }
  // The run is noted before the result is chosen, so a pull that fails still leaves its entry. The
  // tests rely on this when they count pulls after a failure.
  Future<SyncOutcome> pull(const QString& orgId) override {
    journal_.add(QStringLiteral("pull:") + entity_ + QLatin1Char('@') + orgId);
    // Despite the flag's name nothing is thrown here: the returned future carries the Failure. A
    // pull can thus fail in two ways, by a failed future or by an ordinary outcome that says
    // failure, and the callers have to handle both.
    if (throws) return failedFuture<SyncOutcome>(Failure(QStringLiteral("lectura local falló")));
    return readyFuture(outcome);
  }
  SyncOutcome outcome = SyncOutcome::success(0);
  bool throws = false;

 private:
  QString entity_;
  Journal& journal_;
};

// The registry is filled in this order. The two entities a sale needs stand last on purpose of the
// order check: a run that simply followed the registry would pull them after the catalogue.
const QStringList kEntities{"brands", "products", "services", "customers", "promotions", "price_lists", "org_config",
                            "sii_cert"};

class ScheduleTest : public SyncPushTest {
 protected:
  // The base class binds the common services first. The syncables, the lifecycle and the push
  // bindings are then added before a test reads anything from the scope.
  void SetUp() override {
    SyncPushTest::SetUp();
    for (const auto& entity : kEntities) syncables[entity] = std::make_shared<RecordingSyncable>(entity, journal);
    SyncRegistry registry;
    // The loop goes over the list and not over the map, because a std::map iterates in key order
    // and would lose the order above. Map and registry share the same objects, so a test can
    // change an outcome between two runs.
    for (const auto& entity : kEntities) registry.push_back(syncables[entity]);
    scope.overrideValue(syncRegistryProvider, std::make_shared<SyncRegistry>(registry));
    scope.overrideValue(appLifecycleProvider, lifecycle);
    bindSyncPush(scope);
    // The monitor remembers this answer, so a check asked later in the test completes at once as
    // online.
    monitor->answerChecks({QStringLiteral("wifi")});
    // The outbox's server side notes each call in the journal.
    server.handle("/shift.ShiftService/OpenShift", [this](const std::shared_ptr<ServerCall>& call) {
      // Handlers run on gRPC's threads while the test reads the journal on its own, which is why
      // entries go through the locked Journal.
      journal.add(QStringLiteral("open-shift"));
      shift::ShiftResponse response;
      response.mutable_shift()->set_id("srv");
      call->write(response);
      call->finish();
    });
    server.handle(SaleStore::kPath, [this](const std::shared_ptr<ServerCall>& call) {
      journal.add(QStringLiteral("sale"));
      call->writeBytes(std::string());
      call->finish();
    });
    answerReferenceData();
  }

  // Kept apart from SetUp because some tests replace these handlers with failures and call this
  // again to put the good answers back.
  void answerReferenceData() {
    server.handle("/parameters.ParametersService/GetParameters", [this](const std::shared_ptr<ServerCall>& call) {
      journal.add(QStringLiteral("parameters"));
      parameters::GetParametersResponse r;
      // These values are distinctive so that a test can find them in the database: 250, true and 7
      // are read back as "250,1,7".
      r.set_default_lease_size(250);
      r.set_blind_cash_count(false);
      r.set_require_open_shift(true);
      r.set_commitment_notify_days_before(7);
      call->write(r);
      call->finish();
    });
    server.handle("/paymentkind.PaymentKindService/ListPaymentKinds", [this](const std::shared_ptr<ServerCall>& call) {
      journal.add(QStringLiteral("payment-kinds"));
      paymentkind::ListPaymentKindsResponse r;
      auto* kind = r.add_payment_kinds();
      kind->set_code("cash");
      kind->set_label("Efectivo");
      kind->set_is_cash_equivalent(true);
      call->write(r);
      call->finish();
    });
    server.handle("/city.CityService/ListCities", [this](const std::shared_ptr<ServerCall>& call) {
      journal.add(QStringLiteral("cities"));
      city::ListCitiesResponse r;
      auto* c = r.add_cities();
      c->set_code("13101");
      c->set_name("Santiago");
      call->write(r);
      call->finish();
    });
    server.handle("/acteco.ActecoService/ListActeco", [this](const std::shared_ptr<ServerCall>& call) {
      journal.add(QStringLiteral("acteco"));
      acteco::ListActecoResponse r;
      auto* a = r.add_items();
      a->set_codigo("471100");
      a->set_descripcion("Venta al por menor");
      call->write(r);
      call->finish();
    });
  }

  // The session opens at 9:00, before the 10:00 hour in which addSale places its sales and before
  // the clock's 11:00. Without this row the outbox has no session to send and "open-shift" would
  // be missing from the journal.
  void addOpenSession() {
    exec(QStringLiteral("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at) "
                        "VALUES ('sh-1', 'store-1', 'dev-1', 'u-1', %1)")
             .arg(at(9, 0)));
  }

  std::map<QString, std::shared_ptr<RecordingSyncable>> syncables;
  std::shared_ptr<AppLifecycle> lifecycle = std::make_shared<AppLifecycle>();
};

// Compares the whole journal, so both a missing step and a step out of place fail the test. The
// run is then repeated with the products pull mended.
TEST_F(ScheduleTest, StartUpPullsWhatASaleNeedsFirstThenTheCatalogueThenTheOutbox) {
  addOpenSession();
  addSale("s1", 1);
  // Products is second in the registry, so services, customers, promotions and price lists must
  // still be pulled after it.
  syncables["products"]->outcome = SyncOutcome::failure(QStringLiteral("No se pudo conectar con el servidor."));
  auto services = scope.read(orgBackgroundServicesProvider);
  // The run's own future completes without a failure although a pull failed; the failure shows
  // only in the status light.
  ASSERT_FALSE(failureOf(services->syncCoordinator->runOnStartup(QStringLiteral("org-1"))));

  // The emitter's settings and certificate come first wherever the registry lists them.
  QStringList expected{"pull:org_config@org-1", "pull:sii_cert@org-1", "parameters", "payment-kinds", "cities",
                       "acteco"};
  // Adds the other six entities in registry order: brands, products, services, customers,
  // promotions, price_lists. With the six entries before them and the four of the outbox, the
  // journal must hold exactly 16.
  for (const auto& entity : kEntities)
    if (entity != "org_config" && entity != "sii_cert") expected << QStringLiteral("pull:") + entity + QStringLiteral("@org-1");
  expected << "open-shift" << "sign" << "sale" << "report";
  EXPECT_EQ(journal.entries(), expected) << "a failed products pull does not stop the rest";
  // Each part has its own light, so the failed products pull turns the catalogue's to "ERROR" and
  // leaves the issuing one at "OK".
  EXPECT_EQ(statusLight("PRODUCT_SYNC_STATUS"), "ERROR");
  EXPECT_EQ(statusLight("ISSUING_SYNC_STATUS"), "OK");
  EXPECT_EQ(queryOne("SELECT name FROM app_status WHERE code = 'PRODUCT_SYNC_STATUS'"), "Sincronización de Catálogo");
  EXPECT_EQ(queryOne("SELECT name FROM app_status WHERE code = 'ISSUING_SYNC_STATUS'"), "Sincronización de Emisión");
  // SQLite stores the boolean as an integer, so require_open_shift reads back as 1.
  EXPECT_EQ(queryOne("SELECT default_lease_size || ',' || require_open_shift || ',' || commitment_notify_days_before "
                     "FROM parameters WHERE id = 1"),
            "250,1,7");
  EXPECT_EQ(queryOne("SELECT name FROM cities WHERE code = '13101'"), "Santiago");
  EXPECT_EQ(queryOne("SELECT descripcion FROM acteco WHERE codigo = '471100'"), "Venta al por menor");
  EXPECT_EQ(queryOne("SELECT COUNT(*) FROM payment_kinds"), "1") << "replaced by the server's list";

  // The same coordinator runs again, which shows that an "ERROR" is not kept once the pull
  // succeeds.
  syncables["products"]->outcome = SyncOutcome::success(3);
  ASSERT_FALSE(failureOf(services->syncCoordinator->runOnStartup(QStringLiteral("org-1"))));
  EXPECT_EQ(statusLight("PRODUCT_SYNC_STATUS"), "OK");
}

// A step that fails, by its outcome or by throwing (a local table it cannot read), never
// stops the ones after it, and the light of its part says so: the home shows the
// warning, never the check.
TEST_F(ScheduleTest, AFailedStepDoesNotStopTheLaterOnesAndItsLightSaysError) {
  // One row of the table: how to break a step, and what the issuing and catalogue lights must read
  // after the run.
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    const char* issuing;
    const char* catalogue;
  };
  // The rows show which light a step belongs to. Brands, promotions and price lists count for the
  // catalogue; emitter settings, certificate, parameters and payment kinds count for issuing. The
  // first row breaks nothing and is the baseline.
  const Case cases[] = {
      {"nothing fails", [] {}, "OK", "OK"},
      {"promotions unreadable", [this] { syncables["promotions"]->throws = true; }, "OK", "ERROR"},
      {"brands unreadable", [this] { syncables["brands"]->throws = true; }, "OK", "ERROR"},
      {"price lists fail", [this] { syncables["price_lists"]->outcome = SyncOutcome::failure("sin red"); }, "OK",
       "ERROR"},
      {"emitter settings unreadable", [this] { syncables["org_config"]->throws = true; }, "ERROR", "OK"},
      {"certificate fails", [this] { syncables["sii_cert"]->outcome = SyncOutcome::failure("sin red"); }, "ERROR",
       "OK"},
      {"parameters fail",
       [this] { server.fail("/parameters.ParametersService/GetParameters", grpc::StatusCode::UNAVAILABLE, "sin red"); },
       "ERROR", "OK"},
      {"payment kinds fail",
       [this] {
         server.fail("/paymentkind.PaymentKindService/ListPaymentKinds", grpc::StatusCode::INTERNAL, "error");
       },
       "ERROR", "OK"},
  };
  // All rows share one coordinator and one database, so a light carries over from the row before.
  // After "price lists fail" the catalogue's light is at "ERROR", and the next row expects it back
  // at "OK".
  auto coordinator = scope.read(orgBackgroundServicesProvider)->syncCoordinator;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything is mended before the row breaks its own step. In the other order the reset would
    // undo the break.
    for (auto& [entity, syncable] : syncables) {
      syncable->throws = false;
      syncable->outcome = SyncOutcome::success(0);
    }
    answerReferenceData();
    c.breakIt();
    // Entries left by the previous row would otherwise satisfy the contains() checks below.
    journal.clear();
    EXPECT_FALSE(failureOf(coordinator->runOnStartup(QStringLiteral("org-1"))));
    const QStringList ran = journal.entries();
    // Only presence is checked here, the failed pull included; the order is covered by the
    // start-up test.
    for (const auto& entity : kEntities)
      EXPECT_TRUE(ran.contains(QStringLiteral("pull:") + entity + QStringLiteral("@org-1"))) << entity.toStdString();
    // This is the last of the four reference calls, so finding it shows that a failure in
    // parameters or payment kinds did not cut the sequence short.
    EXPECT_TRUE(ran.contains("acteco")) << "the reference data ran";
    EXPECT_EQ(statusLight("ISSUING_SYNC_STATUS"), c.issuing);
    EXPECT_EQ(statusLight("PRODUCT_SYNC_STATUS"), c.catalogue);
  }
}

// A good sync first puts known rows in place. Each service then meets either an error or an empty
// reply, and the rows must survive both.
TEST_F(ScheduleTest, TheReferenceDataKeepsTheLocalCopyOnAFailureOrAnEmptyList) {
  ASSERT_FALSE(failureOf(scope.read(paymentKindsSyncServiceProvider)->sync()));
  ASSERT_EQ(queryOne("SELECT COUNT(*) FROM payment_kinds"), "1");
  ASSERT_FALSE(failureOf(scope.read(parametersSyncServiceProvider)->sync()));

  // An empty list is a successful reply, so it takes another path than an error. Storing it as it
  // came would leave the terminal without payment kinds.
  server.reply("/paymentkind.PaymentKindService/ListPaymentKinds", paymentkind::ListPaymentKindsResponse());
  server.fail("/parameters.ParametersService/GetParameters", grpc::StatusCode::UNAVAILABLE, "sin red");
  server.reply("/city.CityService/ListCities", city::ListCitiesResponse());
  server.fail("/acteco.ActecoService/ListActeco", grpc::StatusCode::INTERNAL, "error");
  for (auto service : std::vector<std::shared_ptr<ReferenceDataSync>>{
           scope.read(paymentKindsSyncServiceProvider), scope.read(parametersSyncServiceProvider),
           scope.read(citiesSyncServiceProvider), scope.read(actecoSyncServiceProvider)})
    EXPECT_FALSE(failureOf(service->sync())) << "never fails";
  // "cash" survived the empty list, and the 250 below survived the error status.
  EXPECT_EQ(queryOne("SELECT code FROM payment_kinds"), "cash");
  EXPECT_EQ(queryOne("SELECT default_lease_size FROM parameters WHERE id = 1"), "250");
  // No city sync has succeeded in this test, so the rows counted here were in the database before
  // any server answer.
  EXPECT_NE(queryOne("SELECT COUNT(*) FROM cities"), "0");
}

// The three stages depend on each other in part only: a signing failure is passed over, while the
// next test shows that a failed cash pass ends the run.
TEST_F(ScheduleTest, TheOutboxRunsCashSessionsThenSigningThenSalesAndAFailedSigningDoesNotStopIt) {
  addOpenSession();
  addSale("s1", 1);
  dte->failSigning = true;
  ASSERT_FALSE(failureOf(scope.read(outboxRunnerProvider)->run()));
  EXPECT_EQ(journal.entries(), (QStringList{"open-shift", "sign", "sale", "report"}));
}

TEST_F(ScheduleTest, AFailedCashPassEndsTheOutboxRun) {
  // A failed read of the pending cash rows is passed on: the table is gone.
  exec("DROP TABLE local_cash_movements");
  // With a sale waiting, the empty journal means that the run stopped early and not that there was
  // nothing to send.
  addSale("s1", 1);
  EXPECT_TRUE(failureOf(scope.read(outboxRunnerProvider)->run()));
  EXPECT_TRUE(journal.entries().isEmpty()) << "no signing, no sales";
}

// Time moves only when the test advances the fake clock, but the calls to the test server are
// real, so each run is awaited with waitUntil and not assumed done after advance().
TEST_F(ScheduleTest, ThePollerWaits1200SecondsRunsOnlyInFrontAndSetsTheNextDueTimeAfterEachRun) {
  auto poller = scope.read(backgroundSyncPollerProvider);
  poller->start(QStringLiteral("org-1"));
  // One millisecond short of the interval, so that the next advance lands exactly on the due time.
  clock->advance(BackgroundSyncPoller::kIntervalMs - 1);
  EXPECT_TRUE(journal.entries().isEmpty()) << "nothing in the first 1200 s";
  clock->advance(1);  // the 20th tick
  // Both conditions are needed: the poller is also not busy before a run begins, and the journal
  // fills while the run is still going.
  ASSERT_TRUE(waitUntil([&] { return !poller->isBusy() && !journal.entries().isEmpty(); }));
  flushEvents();
  EXPECT_EQ(journal.entries().first(), "pull:org_config@org-1") << "what a sale needs first, as at start-up";
  EXPECT_EQ(journal.entries().filter("pull:").size(), kEntities.size());
  EXPECT_TRUE(journal.entries().contains("acteco")) << "the reference data too";
  EXPECT_TRUE(journal.entries().contains("report")) << "then the outbox";
  // The next due time counts from the run. The clock starts at 11:00, the first run comes at
  // 11:20, so the next is due at 11:40.
  EXPECT_EQ(poller->nextDue(), clock->now().addMSecs(BackgroundSyncPoller::kIntervalMs));

  journal.clear();
  lifecycle->report(AppLifecycleState::inactive);
  // Goes one tick past the due time, so the poller has had its chance to run and has held back.
  clock->advance(BackgroundSyncPoller::kIntervalMs + BackgroundSyncPoller::kTickMs);
  EXPECT_TRUE(journal.entries().isEmpty()) << "nothing while in the background";
  lifecycle->report(AppLifecycleState::resumed);
  // The clock is not advanced before this wait, so the run can only come from the return to the
  // front. The overdue run was held, not dropped.
  ASSERT_TRUE(waitUntil([&] { return !poller->isBusy() && journal.entries().contains("report"); }))
      << "returning to the front runs the due pull at once";

  // A pull that throws stops neither the later pulls nor the outbox, and the next due
  // time moves ahead as after any run.
  journal.clear();
  syncables["brands"]->throws = true;
  clock->advance(BackgroundSyncPoller::kIntervalMs);
  ASSERT_TRUE(waitUntil([&] { return !poller->isBusy() && journal.entries().contains("report"); }));
  flushEvents();
  // The count includes brands, which notes its pull before failing.
  EXPECT_EQ(journal.entries().filter("pull:").size(), kEntities.size());
  EXPECT_EQ(poller->nextDue(), clock->now().addMSecs(BackgroundSyncPoller::kIntervalMs));

  poller->stop();
  journal.clear();
  clock->advance(3 * BackgroundSyncPoller::kIntervalMs);
  EXPECT_TRUE(journal.entries().isEmpty());
  // Stopping clears the due time as well as ending the runs.
  EXPECT_EQ(poller->nextDue(), std::nullopt);
}

// The poller's runs keep the lights as start-up's do: a light that start-up left at
// "ERROR" turns back to "OK" once a later run pulls its part, and a run that fails turns
// it to "ERROR" again, so the home never shows an old failure or an old check.
TEST_F(ScheduleTest, ThePollersRunsKeepTheLightsAsStartUpsDo) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    const char* light;
  };
  const Case cases[] = {
      {"promotions unreadable", [this] { syncables["promotions"]->throws = true; }, "PRODUCT_SYNC_STATUS"},
      {"products fail", [this] { syncables["products"]->outcome = SyncOutcome::failure("sin red"); },
       "PRODUCT_SYNC_STATUS"},
      {"certificate unreadable", [this] { syncables["sii_cert"]->throws = true; }, "ISSUING_SYNC_STATUS"},
      {"payment kinds fail",
       [this] {
         server.fail("/paymentkind.PaymentKindService/ListPaymentKinds", grpc::StatusCode::UNAVAILABLE, "sin red");
       },
       "ISSUING_SYNC_STATUS"},
  };
  // Puts every syncable and every reference handler back to success, whichever one the row had
  // broken.
  auto mend = [this] {
    for (auto& [entity, syncable] : syncables) {
      syncable->throws = false;
      syncable->outcome = SyncOutcome::success(0);
    }
    answerReferenceData();
  };
  auto coordinator = scope.read(orgBackgroundServicesProvider)->syncCoordinator;
  auto poller = scope.read(backgroundSyncPollerProvider);
  // Moves one interval ahead and waits for "report", the outbox's last entry, so the pulls are
  // over when the lights are read. The ASSERT inside leaves only this lambda, not the test.
  auto pollerRun = [&] {
    journal.clear();
    clock->advance(BackgroundSyncPoller::kIntervalMs);
    ASSERT_TRUE(waitUntil([&] { return !poller->isBusy() && journal.entries().contains("report"); }));
    flushEvents();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wrapped in QLatin1String so that the text is compared; a plain == on two const char* would
    // compare addresses.
    const char* other = QLatin1String(c.light) == QLatin1String("PRODUCT_SYNC_STATUS") ? "ISSUING_SYNC_STATUS"
                                                                                      : "PRODUCT_SYNC_STATUS";
    mend();
    c.breakIt();
    ASSERT_FALSE(failureOf(coordinator->runOnStartup(QStringLiteral("org-1"))));
    ASSERT_EQ(statusLight(c.light), "ERROR");
    ASSERT_EQ(statusLight(other), "OK");
    // Started after the start-up run has left its "ERROR", so the poller's first run is the one
    // that has to clear it.
    poller->start(QStringLiteral("org-1"));

    mend();
    pollerRun();
    EXPECT_EQ(statusLight(c.light), "OK") << "the failure of start-up is gone once the poller's pull succeeds";
    EXPECT_EQ(statusLight(other), "OK");

    c.breakIt();
    pollerRun();
    EXPECT_EQ(statusLight(c.light), "ERROR") << "a failed run of the poller says so";
    EXPECT_EQ(statusLight(other), "OK");
    // Stopped before the next row, whose start-up run must be the only one at work until the
    // poller is started again.
    poller->stop();
  }
}

// Three triggers cover the cases: one begins offline, one online, and one receives a change before
// its first check is answered.
TEST_F(ScheduleTest, TheTriggerRunsTheOutboxOnlyWhenTheNetworkComesBack) {
  addOpenSession();
  auto trigger = scope.read(connectivitySyncTriggerProvider);

  // Started offline, then a network: the outbox runs once.
  auto offline = std::make_shared<DrivenConnectivityMonitor>();
  // Has its own monitor because the fixture's was already answered with "wifi" in SetUp and could
  // not begin offline.
  ConnectivitySyncTrigger fromOffline(offline, scope.read(outboxRunnerProvider));
  fromOffline.start(QStringLiteral("org-1"));
  // start() has asked for a check that is still waiting; this answer completes it and sets the
  // offline flag.
  offline->answerChecks({QStringLiteral("none")});
  flushEvents();
  EXPECT_TRUE(fromOffline.wasOffline());
  offline->report({QStringLiteral("wifi")});
  ASSERT_TRUE(waitUntil([&] { return journal.entries().contains("report"); }));
  EXPECT_EQ(journal.entries().filter("open-shift").size(), 1);
  EXPECT_FALSE(fromOffline.wasOffline());
  // A second "wifi" is no return from offline, so the outbox must not run again.
  offline->report({QStringLiteral("wifi")});
  flushEvents();
  EXPECT_EQ(journal.entries().filter("open-shift").size(), 1) << "once";
  fromOffline.stop();

  // Started online, switching networks: nothing runs.
  journal.clear();
  trigger->start(QStringLiteral("org-1"));
  flushEvents();
  monitor->report({QStringLiteral("ethernet")});
  // A list that holds "none" beside a real network still counts as online, so this is a switch and
  // not a loss of connection.
  monitor->report({QStringLiteral("wifi"), QStringLiteral("none")});
  flushEvents();
  EXPECT_TRUE(journal.entries().isEmpty());
  EXPECT_FALSE(trigger->wasOffline());
  // The change was noticed even though it started no run; the flag records reports, not runs.
  EXPECT_TRUE(trigger->changeSeen());

  // A change reported before the check answers makes the answer count for nothing.
  auto late = std::make_shared<DrivenConnectivityMonitor>();
  ConnectivitySyncTrigger lateCheck(late, scope.read(outboxRunnerProvider));
  lateCheck.start(QStringLiteral("org-1"));
  late->report({QStringLiteral("wifi")});
  // This answer is older news than the "wifi" just reported. Taking it would mark the terminal
  // offline, and the next report of a network would look like a return.
  late->answerChecks({QStringLiteral("none")});
  flushEvents();
  EXPECT_FALSE(lateCheck.wasOffline());

  // Stopped: the flags are cleared and changes are not followed.
  lateCheck.stop();
  late->report({QStringLiteral("none")});
  EXPECT_FALSE(lateCheck.wasOffline());
  EXPECT_FALSE(lateCheck.changeSeen());
}

}  // namespace
}  // namespace morvia::test
