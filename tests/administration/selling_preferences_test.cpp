// The selling preferences against the gRPC test server and a real database file: what a
// load puts in the working set, the calls a save makes and their order, what reaches the
// local parameters and emitter rows, and what a save that stops half-way reports. Also
// the two selling-setting writers on their own.
#include "features/settings/data/org_selling_writers.h"
#include "features/settings/presentation/providers/org_notify_days_provider.h"
#include "features/administration/presentation/providers/preferences_notifier.h"
#include "proto/parameters.pb.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using namespace test_routes;

// Works the preferences notifier and the two settings writers directly, with no page, and compares
// the order of the calls with what ends up in the local rows. A save sends the parameters first,
// and then, for a changed selling setting, reads the organisation settings again and writes the
// sells before the layout. SetUp() serves the parameters, while loaded() serves the organisation
// and awaits the load. Tests that check the emitter row must insert it themselves beforehand.
const std::string kParametersGet = "/parameters.ParametersService/GetParameters";
const std::string kParametersUpdate = "/parameters.ParametersService/UpdateParameters";

class SellingPreferencesTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    serveParameters();
  }

  // The update handler echoes the request, so a save stores locally what it sent. Besides setting
  // the start values, a second call replaces a failure set on the update path, as the half-way
  // test needs.
  void serveParameters() {
    parameters::GetParametersResponse stored;
    stored.set_default_lease_size(250);
    stored.set_blind_cash_count(false);
    stored.set_require_open_shift(true);
    stored.set_commitment_notify_days_before(7);
    server.reply(kParametersGet, stored);
    server.onUnary<parameters::UpdateParametersRequest, parameters::GetParametersResponse>(
        kParametersUpdate, [](const parameters::UpdateParametersRequest& request, const ReceivedCall&) {
          parameters::GetParametersResponse answer;
          answer.set_default_lease_size(request.default_lease_size());
          answer.set_blind_cash_count(request.blind_cash_count());
          answer.set_require_open_shift(request.require_open_shift());
          answer.set_commitment_notify_days_before(request.commitment_notify_days_before());
          return answer;
        });
  }

  // Returns a notifier whose load has already succeeded, so the values it holds are the base that
  // later changes are compared with. Settings served after this call are seen only when a save
  // reads them again.
  std::shared_ptr<PreferencesNotifier> loaded(const organization::OrgSettingsData& settings = storedSettings()) {
    serveOrganisation(settings);
    auto notifier = makePreferencesNotifier(scope);
    await(notifier->load());
    EXPECT_FALSE(notifier->state().loading);
    EXPECT_FALSE(notifier->state().loadError);
    return notifier;
  }

  // Saves update this row but do not create it, so a test that expects local values of sells or
  // layout has to call this first.
  void emitterRow(const char* sells, const char* layout) {
    exec(QStringLiteral("INSERT INTO sii_emisor_config (org_id, sells, pos_layout, updated_at) VALUES ('org-1', '%1', "
                        "'%2', 1)")
             .arg(QLatin1String(sells), QLatin1String(layout)));
  }
  // The text goes into the SELECT as it is, so an expression such as sells || '|' || pos_layout
  // works as well as a column name.
  QString local(const char* column) {
    return queryOne(QStringLiteral("SELECT %1 FROM sii_emisor_config WHERE org_id = 'org-1'").arg(QLatin1String(column)));
  }

  // The paths called after the load, in order of arrival.
  std::vector<std::string> pathsSince(size_t first) const {
    // The argument is the number of calls recorded before the step under test, which is also the
    // index of the first new one. With 3 calls before, the list starts at index 3, the fourth
    // call.
    std::vector<std::string> out;
    const auto all = server.calls();
    for (size_t i = first; i < all.size(); ++i) out.push_back(all[i].path);
    return out;
  }
};

TEST_F(SellingPreferencesTest, ALoadFillsTheWorkingSetAndAnUnchangedSaveSendsOnlyTheParameters) {
  auto notifier = loaded();
  const PreferencesState& s = notifier->state();
  EXPECT_EQ(s.sells, OrgSells::both);
  EXPECT_EQ(s.posLayout, PosLayout::market);
  EXPECT_FALSE(s.blindCashCount);
  EXPECT_TRUE(s.requireOpenShift);
  EXPECT_EQ(s.commitmentNotifyDaysBefore, 7);
  EXPECT_EQ(s.defaultLeaseSize, 250);

  auto notifyDays = scope.read(orgNotifyDaysProvider);
  ASSERT_TRUE(waitUntil([&] { return notifyDays->state().hasValue(); }));
  // The server said 7 and the notifier shows 7, yet the local row still gives 3: a load fills the
  // working set without writing the parameters to the database. The save further down is what
  // changes the row.
  EXPECT_EQ(notifyDays->state().value(), 3) << "the local row's default";

  notifier->setBlindCashCount(true);
  notifier->setCommitmentNotifyDaysBefore(1);
  const size_t before = server.calls().size();
  const PreferencesSaveOutcome outcome = await(notifier->save(QStringLiteral("org-1")));
  EXPECT_EQ(outcome, (PreferencesSaveOutcome{true, "Preferencias guardadas."}));
  EXPECT_EQ(pathsSince(before), std::vector<std::string>{kParametersUpdate});
  const auto sent = server.callsTo(kParametersUpdate).back().request<parameters::UpdateParametersRequest>();
  EXPECT_TRUE(sent.blind_cash_count());
  EXPECT_EQ(sent.default_lease_size(), 250) << "a size outside the offered ones goes back unchanged";
  // The fields are lease size, blind count, open shift and days. 250 and the open shift come back
  // as loaded, while the blind count and the 1 day are the two edits.
  EXPECT_EQ(queryOne(QStringLiteral("SELECT default_lease_size || '|' || blind_cash_count || '|' || "
                                    "require_open_shift || '|' || commitment_notify_days_before FROM parameters")),
            "250|1|1|1");
  EXPECT_TRUE(waitUntil([&] { return notifyDays->state().value() == 1; })) << "the default follows the saved row";
  EXPECT_FALSE(notifier->state().saving);
}

TEST_F(SellingPreferencesTest, ChangedSellsAndLayoutGoInOrderOverTheSettingsReadAgain) {
  emitterRow("both", "market");
  auto notifier = loaded();
  // Another terminal renames the emitter after this page loaded.
  auto meanwhile = storedSettings();
  meanwhile.set_razon_social("Almacén Sur Ltda");
  // Served after the load, so the notifier's own copy still has the old name. Building the update
  // from that copy would undo the other terminal's change.
  serveOrganisation(meanwhile);

  notifier->setSells(OrgSells::services);
  notifier->setPosLayout(PosLayout::cafe);
  const size_t before = server.calls().size();
  EXPECT_TRUE(await(notifier->save(QStringLiteral("org-1"))).saved);
  // One read is enough for two updates. The sells write starts from the settings just read, and
  // the layout write starts from the result of the sells write, so it needs no read of its own.
  EXPECT_EQ(pathsSince(before),
            (std::vector<std::string>{kParametersUpdate, kGetOrgSettings, kUpdateOrgSettings, kUpdateOrgSettings}));
  const auto sent = settingsSent();
  EXPECT_EQ(sent[0].sells(), "services");
  EXPECT_EQ(sent[0].pos_layout(), "market") << "the sells write changes only the sells";
  EXPECT_EQ(sent[1].sells(), "services") << "the layout goes over what the sells write stored";
  EXPECT_EQ(sent[1].pos_layout(), "cafe");
  for (const auto& s : sent) EXPECT_EQ(s.razon_social(), "Almacén Sur Ltda") << "the other terminal's change stays";
  EXPECT_EQ(local("sells || '|' || pos_layout"), "services|cafe");

  // What was stored is the new base: saving again sends only the parameters.
  const size_t again = server.calls().size();
  EXPECT_TRUE(await(notifier->save(QStringLiteral("org-1"))).saved);
  EXPECT_EQ(pathsSince(again), std::vector<std::string>{kParametersUpdate});

  // Only the layout changed: the settings are read again, then only the layout is sent.
  notifier->setPosLayout(PosLayout::market);
  const size_t third = server.calls().size();
  EXPECT_TRUE(await(notifier->save(QStringLiteral("org-1"))).saved);
  // With no sells write before it, the layout has no fresh result to build on, so the read comes
  // back even for this single change.
  EXPECT_EQ(pathsSince(third), (std::vector<std::string>{kParametersUpdate, kGetOrgSettings, kUpdateOrgSettings}));
  EXPECT_EQ(local("pos_layout"), "market");
}

TEST_F(SellingPreferencesTest, ASaveThatStopsHalfWaySaysWhatWasNotStored) {
  emitterRow("both", "market");
  auto notifier = loaded();
  notifier->setSells(OrgSells::products);
  notifier->setPosLayout(PosLayout::cafe);
  notifier->setCommitmentNotifyDaysBefore(15);

  server.fail(kParametersUpdate, grpc::StatusCode::UNAVAILABLE, "");
  const size_t before = server.calls().size();
  EXPECT_EQ(await(notifier->save(QStringLiteral("org-1"))),
            (PreferencesSaveOutcome{false, "No se pudieron guardar. Revisa la conexión."}));
  // The parameters are the first step, and their refusal ends the save before the settings are
  // read, so the message can speak of the whole save as not stored.
  EXPECT_EQ(pathsSince(before), std::vector<std::string>{kParametersUpdate}) << "nothing after a refused first step";

  serveParameters();
  server.fail(kUpdateOrgSettings, grpc::StatusCode::UNAVAILABLE, "");
  // The parameters now pass and the first settings update is refused. The sells write comes before
  // the layout, so both are still missing and the message has to name both.
  EXPECT_EQ(await(notifier->save(QStringLiteral("org-1"))),
            (PreferencesSaveOutcome{false, "Se guardó solo una parte: falta qué vende el negocio y el diseño del "
                                           "punto de venta. Revisa la conexión."}));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT commitment_notify_days_before FROM parameters")), "15")
      << "the parameters stored before the failure stay stored";
  EXPECT_EQ(local("sells || '|' || pos_layout"), "both|market");
  EXPECT_FALSE(notifier->state().saving);
  EXPECT_EQ(notifier->state().posLayout, PosLayout::cafe) << "the choices stay for another try";
}

TEST_F(SellingPreferencesTest, UnknownServerValuesStartAsTheDefaultsAndAreSentOnSave) {
  auto settings = storedSettings();
  settings.set_sells("todo");
  settings.set_pos_layout("");
  auto notifier = loaded(settings);
  EXPECT_EQ(notifier->state().sells, OrgSells::products);
  EXPECT_EQ(notifier->state().posLayout, PosLayout::cafe);
  EXPECT_TRUE(await(notifier->save(QStringLiteral("org-1"))).saved);
  const auto sent = settingsSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].sells(), "products");
  EXPECT_EQ(sent[1].pos_layout(), "cafe");
  EXPECT_EQ(count(QStringLiteral("sii_emisor_config")), 0) << "without an emitter row nothing is written locally";
}

TEST_F(SellingPreferencesTest, AFailedLoadKeepsTheWorkingValues) {
  serveOrganisation();
  // The organisation is served normally and the parameters alone fail, which shows that one failed
  // read is enough to count as a failed load.
  server.fail(kParametersGet, grpc::StatusCode::UNAVAILABLE, "");
  auto notifier = makePreferencesNotifier(scope);
  await(notifier->load());
  EXPECT_EQ(notifier->state().loadError, "No se pudieron cargar las preferencias.");
  EXPECT_FALSE(notifier->state().loading);
  EXPECT_EQ(notifier->state().defaultLeaseSize, 100);
  // With no base there are no server values to compare with; the lease size of 100 is the working
  // default and not something that was read.
  EXPECT_EQ(notifier->state().base, std::nullopt);
}

TEST_F(SellingPreferencesTest, TheSellsWriterReadsTheSettingsWhenNotGivenAndRunsWritesOneAfterTheOther) {
  emitterRow("products", "cafe");
  serveOrganisation();
  auto writer = scope.read(orgSellsWriterProvider);
  // A held call is recorded but stays open until answerHeldUpdates(), which keeps the first write
  // unfinished while the second is already asked for.
  server.hold(kUpdateOrgSettings);
  QFuture<OrgSettingsEntity> first = writer->save(QStringLiteral("org-1"), OrgSells::both);
  QFuture<OrgSettingsEntity> second = writer->save(QStringLiteral("org-1"), OrgSells::services);
  // The first write's read answers at once: what stays open is its held update.
  ASSERT_TRUE(waitUntil(
      [&] { return server.callsTo(kUpdateOrgSettings).size() == 1 && server.openCalls().size() == 1; }));
  flushEvents();
  // Had the second write read at once, there would be two reads by now, and it would have started
  // from settings that lack the first write's value.
  EXPECT_EQ(server.callsTo(kGetOrgSettings).size(), 1u) << "the second write waits for the first";
  EXPECT_EQ(settingsSent().front().sells(), "both");
  answerHeldUpdates();
  // Three things together show the hand-over: the first write has ended, the second has sent its
  // update, and that update is the one call now held.
  ASSERT_TRUE(waitUntil([&] {
    return first.isFinished() && server.callsTo(kUpdateOrgSettings).size() == 2 && server.openCalls().size() == 1;
  }));
  EXPECT_EQ(server.callsTo(kGetOrgSettings).size(), 2u);
  answerHeldUpdates();
  EXPECT_EQ(await(second).sells, OrgSells::services);
  EXPECT_EQ(local("sells"), "services");

  // A failed local write reaches the caller; the server already holds the value.
  serveOrganisation();
  // The trigger refuses an update of pos_layout alone, so the local write fails after the server
  // has accepted the change. The row then keeps cafe while the request held market.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF pos_layout ON sii_emisor_config "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  auto layouts = scope.read(posLayoutWriterProvider);
  OrgSettingsEntity base;
  base.orgId = QStringLiteral("org-1");
  EXPECT_TRUE(failureOf(layouts->save(QStringLiteral("org-1"), PosLayout::market, base)));
  EXPECT_EQ(settingsSent().back().pos_layout(), "market");
  EXPECT_EQ(local("pos_layout"), "cafe");
}

}  // namespace
}  // namespace morvia::test
