// The folio lease pool: the current range, the recharge rule, exhaustion, environments
// and the restore from the server, over a real database and the test server.
#include "dte_fixture.h"

#include "core/security/keychain_device_key_store.h"
#include "core/security/security_providers.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/folio_orchestrator_impl.h"
#include "proto/sii.pb.h"

namespace morvia::test {
namespace {

// Covers the path a folio takes, from the pure recharge rule, through leasing and handing out, to
// rebuilding the pool from the server. The pool tests share one shape: they script the server's
// answers, seed local ranges with addLease, call the pool, then read sii_folio_leases and the
// calls the server recorded. A test that expects a lease first signs in, enrols the device and
// configures the emitter, because the pool refuses to lease without them.
TEST(FolioRules, RechargeTable) {
  struct Case {
    qint64 start, end, next, blocks;
    bool recharge;
  };
  // Folios handed out are next - start, since next has not been taken yet: 90 - 1 = 89 of 100 does
  // not recharge, 91 - 1 = 90 of 100 does, and so does 191 - 101 = 90. The blocks value counts the
  // current range too, so 1 means nothing is in reserve and 2 holds the recharge back.
  const Case cases[] = {
      {1, 100, 90, 1, false},   // 89 handed out
      {1, 100, 91, 1, true},    // 90 of 100
      {1, 100, 91, 2, false},   // another range still has folios
      {1, 10, 9, 1, false},     // 8 of 10
      {1, 10, 10, 1, true},     // 9 of 10
      {101, 200, 191, 1, true}, // offsets do not matter
      {1, 1, 1, 1, false},      // a single folio, not yet taken
      {1, 100, 101, 0, true},   // exhausted, nothing else left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "-" << c.end << " next " << c.next << " blocks " << c.blocks);
    EXPECT_EQ(FolioOrchestratorImpl::wantsRecharge(c.start, c.end, c.next, c.blocks), c.recharge);
  }
  // This label is what the pool puts on a second line under its errors, so the user sees which
  // document type and environment lacked folios.
  EXPECT_EQ(FolioOrchestratorImpl::contextLabel(39, QStringLiteral("development")),
            QStringLiteral("DTE 39, ambiente certificación."));
  EXPECT_EQ(FolioOrchestratorImpl::contextLabel(33, QStringLiteral("production")),
            QStringLiteral("DTE 33, ambiente producción."));
}

class FolioPoolTest : public DteFixture {
 protected:
  std::shared_ptr<FolioOrchestratorImpl> pool() {
    // Built on first use and then kept, so a test can arrange the database and keychain
    // beforehand. Resetting pool_ is the way to get a pool made from a fresh context().
    if (!pool_) pool_ = std::make_shared<FolioOrchestratorImpl>(context());
    return pool_;
  }
  // An empty result means no folio is left for that type and environment, which is not a failure.
  // Callers that write take(39)->folio must have seeded a range, because they dereference without
  // checking.
  std::optional<db::AssignedFolio> take(int code, const QString& env = QStringLiteral("production")) {
    auto out = settle(database().siiFolioDao().assignNextFolio(code, env));
    EXPECT_FALSE(out.failure);
    return out.value.value_or(std::nullopt);
  }
  // A refused charge arrives as a FolioCheck with ok false and an error text; only an unexpected
  // failure of the future makes this helper fail the test.
  FolioCheck ensure(int code) {
    auto out = settle(pool()->ensureFoliosFor(code));
    EXPECT_FALSE(out.failure) << (out.failure ? out.failure->message().toStdString() : "");
    return out.value.value_or(FolioCheck{});
  }
  // The column and id go into the SQL text as they are, so pass plain names only. The value comes
  // back as text, hence comparisons with "0" and "1".
  QString leaseColumn(const QString& id, const QString& column) {
    return queryOne(QStringLiteral("SELECT %1 FROM sii_folio_leases WHERE id = '%2'").arg(column, id));
  }
  // Leases of boletas from [start, end], each with the CAF of its range; the answer's
  // own environment is not trusted: the requested one is stored.
  void answerLeases(int start, int end) { answerLeaseFolios(start, end, cafB64(39, start, end).toStdString()); }
  std::shared_ptr<FolioOrchestratorImpl> pool_;
};

TEST_F(FolioPoolTest, FoliosComeInOrderAcrossRangesAndEnvironmentsNeverMix) {
  addLease(QStringLiteral("b"), 39, 201, 300);
  addLease(QStringLiteral("a"), 39, 99, 100);
  // The -1 leaves the next folio at the start of the range, which is why the first development
  // folio taken below is 1.
  addLease(QStringLiteral("dev"), 39, 1, 50, -1, QStringLiteral("development"));
  EXPECT_EQ(take(39)->folio, 99) << "lowest start first, whatever the active flags say";
  EXPECT_EQ(take(39)->folio, 100);
  EXPECT_EQ(leaseColumn(QStringLiteral("a"), QStringLiteral("active")), QStringLiteral("0"));
  // Once folio 100 is gone, next_num stands at 101, one past the end, and the row already reads
  // inactive before another folio is asked for.
  EXPECT_EQ(leaseColumn(QStringLiteral("a"), QStringLiteral("next_num")), QStringLiteral("101"));
  EXPECT_EQ(leaseColumn(QStringLiteral("b"), QStringLiteral("active")), QStringLiteral("1"));
  EXPECT_EQ(take(39)->folio, 201);
  EXPECT_EQ(take(39, QStringLiteral("development"))->folio, 1);
  // No range of type 33 was seeded, so the answer is empty; type 39 folios are not borrowed for
  // it.
  EXPECT_FALSE(take(33));
}

TEST_F(FolioPoolTest, EnsureLeasesOneActiveRangeWhenTheServerHasNone) {
  signIn();
  enrol();
  configureEmitter();
  // With no local range the pool first asks which leases the server already holds for the device.
  // The empty answer makes it go on to lease a new range.
  server.reply("/sii.SiiService/ListDeviceLeases", sii::ListDeviceLeasesResponse());
  answerLeases(1, 100);
  const FolioCheck r = ensure(39);
  EXPECT_TRUE(r.ok) << r.error.value_or(QString()).toStdString();
  EXPECT_EQ(server.callsTo("/sii.SiiService/ListDeviceLeases").size(), 1u);
  const auto sent = server.callsTo("/sii.SiiService/LeaseFolios").front().request<sii::LeaseFoliosRequest>();
  EXPECT_EQ(sent.want_count(), 100);
  EXPECT_EQ(sent.environment(), "production");
  // The lease id is built from the start of the range, hence new-1. The range becomes active at
  // once because the pool was empty, unlike one leased by a recharge.
  EXPECT_EQ(leaseColumn(QStringLiteral("new-1"), QStringLiteral("active")), QStringLiteral("1"));
  EXPECT_EQ(leaseColumn(QStringLiteral("new-1"), QStringLiteral("environment")), QStringLiteral("production"));
  // Now the pool has a range: no server call.
  EXPECT_TRUE(ensure(39).ok);
  EXPECT_EQ(server.callsTo("/sii.SiiService/LeaseFolios").size(), 1u);
}

TEST_F(FolioPoolTest, EnsureFailuresTable) {
  struct Case {
    grpc::StatusCode code;
    std::string text;
    QString error;
    bool offline;
  };
  // Only the first two codes mean the server could not be reached in time, so only they set
  // offline. The server's own text "x" does not show up in the message for exhausted folios, and
  // 13 is the numeric value of grpc::INTERNAL.
  const Case cases[] = {
      {grpc::UNAVAILABLE, "", QStringLiteral("No se pudo conectar con el servidor.\nDTE 39, ambiente certificación."), true},
      {grpc::DEADLINE_EXCEEDED, "", QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo.\nDTE 39, ambiente certificación."), true},
      {grpc::RESOURCE_EXHAUSTED, "x", QStringLiteral("No hay folios disponibles. Carga un nuevo CAF.\nDTE 39, ambiente certificación."), false},
      {grpc::INTERNAL, "", QStringLiteral("Error desconocido (13)\nDTE 39, ambiente certificación."), false},
  };
  // The pool is created here, before signing in, and reused below. The later cases reach the
  // server, so session and device must be looked up on each call and not once at construction.
  EXPECT_EQ(ensure(39).error, QStringLiteral("Sesión o dispositivo no disponibles."));
  signIn();
  enrol(QStringLiteral("development"));
  configureEmitter();
  // A production range does not serve the certification environment.
  addLease(QStringLiteral("prod"), 39, 1, 100);
  // A failed listing does not end the charge: the errors expected below come from LeaseFolios, so
  // the pool still tries to lease.
  server.fail("/sii.SiiService/ListDeviceLeases", grpc::UNAVAILABLE, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    server.fail("/sii.SiiService/LeaseFolios", c.code, c.text);
    const FolioCheck r = ensure(39);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.offline, c.offline);
  }
}

TEST_F(FolioPoolTest, RechargeLeasesAnInactiveRangeOnlyWhenNeeded) {
  signIn();
  enrol();
  configureEmitter();
  answerLeases(101, 200);
  // With next at 90, folios 1 to 89 are gone, one short of the recharge point.
  addLease(QStringLiteral("cur"), 39, 1, 100, 90);
  ASSERT_FALSE(settle(pool()->maybeRecharge(39)).failure);
  EXPECT_TRUE(server.callsTo("/sii.SiiService/LeaseFolios").empty()) << "89 of 100 handed out";
  // Hands out folio 90 and moves next to 91, so 90 of 100 are gone and the next check must lease.
  take(39);
  ASSERT_FALSE(settle(pool()->maybeRecharge(39)).failure);
  EXPECT_EQ(server.callsTo("/sii.SiiService/LeaseFolios").size(), 1u);
  // The new range waits as inactive because folios 91 to 100 of the current one are still to be
  // used.
  EXPECT_EQ(leaseColumn(QStringLiteral("new-101"), QStringLiteral("active")), QStringLiteral("0"));
  ASSERT_FALSE(settle(pool()->maybeRecharge(39)).failure);
  EXPECT_EQ(server.callsTo("/sii.SiiService/LeaseFolios").size(), 1u) << "a second range still has folios";
  // Empty pool of another type: nothing.
  ASSERT_FALSE(settle(pool()->maybeRecharge(33)).failure);
  EXPECT_EQ(server.callsTo("/sii.SiiService/LeaseFolios").size(), 1u);
}

// Folios leased to a terminal that cannot sign would sit unused while the server counts
// them as taken: nothing is leased, and the charge is told why.
TEST_F(FolioPoolTest, NoFoliosAreLeasedForATerminalThatCannotSign) {
  signIn();
  enrol();
  server.reply("/sii.SiiService/ListDeviceLeases", sii::ListDeviceLeasesResponse());
  // The server would grant a lease if asked, so an empty call log can only come from the pool's
  // own check.
  answerLeases(1, 100);
  const QString label = QStringLiteral("\nDTE 39, ambiente producción.");
  struct Case {
    const char* name;
    std::function<void()> setUp;
    QString reason;
  };
  const Case cases[] = {
      {"no certificate stored", [] {}, QStringLiteral("Este equipo aún no tiene guardado el certificado de firma.")},
      {"no keychain, nothing stored", [this] { keychainWithNoService(); }, keychainUnreachableMessage()},
      {"no keychain, material stored", [this] {
         // The material is stored while the keychain still answers, and only then is the keychain
         // taken away.
         configureEmitter();
         keychainWithNoService();
       }, keychainUnreachableMessage()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    // Drops the pool of the previous case, so the next one is built after this case has changed
    // the keychain.
    pool_.reset();
    const FolioCheck r = ensure(39);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.cannotSign);
    EXPECT_FALSE(r.offline);
    EXPECT_EQ(r.error, c.reason + label);
    // 94 of 100 folios are gone, past the recharge point, so only the signing check can hold the
    // recharge back. It does so without a failure.
    addLease(QStringLiteral("cur"), 39, 1, 100, 95);
    ASSERT_FALSE(settle(pool()->maybeRecharge(39)).failure);
    // The seeded range must go, or the next case would find folios and ensure would succeed
    // without checking anything. The emitter row goes too, so each case decides for itself whether
    // material is stored.
    exec(QStringLiteral("DELETE FROM sii_folio_leases; DELETE FROM sii_emisor_config"));
    keychain->readUnavailable = keychain->writeUnavailable = false;
    scope.overrideValue<DeviceKeyStore>(deviceKeyStoreProvider, keyStore);
  }
  EXPECT_TRUE(server.callsTo("/sii.SiiService/LeaseFolios").empty()) << "neither charging nor the recharge leased";
  // With the certificate stored and the keychain answering, the same charge leases.
  configureEmitter();
  pool_.reset();
  EXPECT_TRUE(ensure(39).ok);
  EXPECT_EQ(server.callsTo("/sii.SiiService/LeaseFolios").size(), 1u);
}

TEST_F(FolioPoolTest, RestoreAfterOfflineSellingNeverHandsOutASoldFolio) {
  signIn();
  enrol();
  configureEmitter();
  // Folios 1..40 were sold offline; the server last heard of folio 10.
  addLease(QStringLiteral("l1"), 39, 1, 100, 41);
  sii::ListDeviceLeasesResponse leases;
  auto add = [&](const char* id, int code, int start, int end, int next) {
    auto* l = leases.add_leases();
    l->set_lease_id(id);
    l->set_dte_code(code);
    l->set_lease_start(start);
    l->set_lease_end(end);
    l->set_next_folio(next);
    l->set_caf_b64(cafB64(code, start, end).toStdString());
  };
  // The server proposes 11 while the local row is at 41. The restore must keep the higher number,
  // or folios 11 to 40 would be issued twice.
  add("l1", 39, 1, 100, 11);
  // Next folio 111 lies past the end 110, so nothing is left in this range; it is kept as an
  // inactive row.
  add("used-up", 39, 101, 110, 111);
  add("fact", 33, 1, 50, 1);
  server.reply("/sii.SiiService/ListDeviceLeases", leases);
  ASSERT_FALSE(settle(pool()->restoreLeases()).failure);
  EXPECT_EQ(leaseColumn(QStringLiteral("l1"), QStringLiteral("next_num")), QStringLiteral("41"));
  EXPECT_EQ(leaseColumn(QStringLiteral("l1"), QStringLiteral("active")), QStringLiteral("1"));
  EXPECT_EQ(leaseColumn(QStringLiteral("used-up"), QStringLiteral("active")), QStringLiteral("0"));
  EXPECT_EQ(leaseColumn(QStringLiteral("fact"), QStringLiteral("active")), QStringLiteral("1"));
  EXPECT_EQ(take(39)->folio, 41);
}

}  // namespace
}  // namespace morvia::test
