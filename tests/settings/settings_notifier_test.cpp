// The organisation settings notifier against the gRPC test server and a real database
// file: what a load and a save publish, what they send, the local emitter row they
// leave behind, and the Spanish texts of the failures.
#include "core/grpc/grpc_error.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvia::test {
namespace {

using namespace test_routes;

class SettingsNotifierTest : public SettingsFixture {
 protected:
  // Created on first use and then kept, so the loads and saves of one test act on the same state,
  // and the scope's overrides are in place by the time it is made.
  std::shared_ptr<SettingsNotifier> notifier() {
    if (!notifier_) notifier_ = makeSettingsNotifier(scope);
    return notifier_;
  }
  // Gives a reference into the notifier's state, so a test that needs the old values across a save
  // takes a copy. When nothing is loaded the check fails but the test goes on, and the static
  // empty value keeps the reference valid.
  const SettingsLoaded& loadedOrFail() {
    const SettingsLoaded* loaded = notifier()->loaded();
    static const SettingsLoaded none;
    EXPECT_TRUE(loaded) << "the settings are not loaded";
    return loaded ? *loaded : none;
  }
  // The argument is put into the query as SQL, so it can be an expression that joins columns with
  // '||'. A NULL in one of them makes the whole result NULL, and the comparison fails.
  QString row(const QString& columns) {
    return queryOne(QStringLiteral("SELECT %1 FROM sii_emisor_config WHERE org_id = 'org-1'").arg(columns));
  }

  std::shared_ptr<SettingsNotifier> notifier_;
};

TEST(OrgSettingsNames, ParsingIsExactAndTheScaleEncodingFallsBackToPrice) {
  struct Case {
    QString text;
    std::optional<OrgSells> sells;
    std::optional<PosLayout> layout;
    ScaleEncoding encoding;
  };
  // A text goes through all three parsers, so a row also shows which of them must not accept it:
  // "market" is a layout, gives no sells value and leaves the encoding at price. Capitals and a
  // leading space are not forgiven.
  const std::vector<Case> cases{
      {QStringLiteral("products"), OrgSells::products, std::nullopt, ScaleEncoding::price},
      {QStringLiteral("services"), OrgSells::services, std::nullopt, ScaleEncoding::price},
      {QStringLiteral("both"), OrgSells::both, std::nullopt, ScaleEncoding::price},
      {QStringLiteral("market"), std::nullopt, PosLayout::market, ScaleEncoding::price},
      {QStringLiteral("cafe"), std::nullopt, PosLayout::cafe, ScaleEncoding::price},
      {QStringLiteral("weight"), std::nullopt, std::nullopt, ScaleEncoding::weight},
      {QStringLiteral("Weight"), std::nullopt, std::nullopt, ScaleEncoding::price},
      {QStringLiteral("Both"), std::nullopt, std::nullopt, ScaleEncoding::price},
      {QStringLiteral(" market"), std::nullopt, std::nullopt, ScaleEncoding::price},
      {QString(), std::nullopt, std::nullopt, ScaleEncoding::price},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orgSellsTryParse(c.text), c.sells) << c.text.toStdString();
    EXPECT_EQ(posLayoutTryParse(c.text), c.layout) << c.text.toStdString();
    EXPECT_EQ(scaleEncodingFrom(c.text), c.encoding) << c.text.toStdString();
  }
  // What the name functions write, the parsers must read back, since a save sends names and a load
  // parses them.
  for (OrgSells s : {OrgSells::products, OrgSells::services, OrgSells::both}) EXPECT_EQ(orgSellsTryParse(orgSellsName(s)), s);
  for (PosLayout l : {PosLayout::cafe, PosLayout::market}) EXPECT_EQ(posLayoutTryParse(posLayoutName(l)), l);
}

TEST_F(SettingsNotifierTest, ALoadPublishesTheServersValuesAndMirrorsOnlyTheSettingsColumns) {
  // A row written earlier by the certificate and configuration pulls.
  exec(QStringLiteral("INSERT INTO sii_emisor_config (org_id, tax_rate_pct, nro_resol, fch_resol, sells, "
                      "cert_holder_name, updated_at) VALUES ('org-1', 19.0, 12, '1999-01-01', 'products', 'Ana Pérez', 1)"));
  // The server's values differ from the earlier row in the rate, the resolution and the sells
  // value, so it shows which columns the load overwrites. "everything" and "Weight" are near
  // misses that the parsers refuse.
  auto settings = storedSettings();
  settings.set_tax_rate_pct(10);
  settings.set_nro_resol(80);
  settings.set_sells("everything");
  settings.set_scale_encoding("Weight");
  serveOrganisation(settings);
  // Fixes the time expected in updated_at, which held 1 before the load.
  clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));

  EXPECT_TRUE(std::holds_alternative<SettingsLoading>(notifier()->state()));
  // The argument does not choose the organisation: the load still ends with org-1, the
  // organisation of the stored session.
  await(notifier()->load(QStringLiteral("ignored")));

  const SettingsLoaded& loaded = loadedOrFail();
  // The state keeps the tax id as the server wrote it; the normalised form appears only in the
  // local row checked further down.
  EXPECT_EQ(loaded.org, (OrgEntity{"org-1", "Almacén Sur", "76.354.771-k", ""}));
  EXPECT_EQ(loaded.settings.orgId, "org-1");
  EXPECT_EQ(loaded.settings.taxRatePct, 10);
  EXPECT_EQ(loaded.settings.scaleEncoding, ScaleEncoding::price) << "only \"weight\" exactly means weight";
  EXPECT_EQ(loaded.settings.sells, std::nullopt);
  EXPECT_EQ(loaded.settings.posLayout, PosLayout::market);
  EXPECT_EQ(loaded.settings.fchResol, "2000-11-07");
  EXPECT_EQ(loaded.settings.nroResol, 80);
  EXPECT_EQ(loaded.stores, (QList<StoreEntity>{{"st-1", "Centro", "Av. Matta 120", "Santiago", "Santiago", "pl-1"},
                                               {"st-2", "", "", "", "", ""}}));
  EXPECT_FALSE(loaded.isSaving);
  EXPECT_FALSE(loaded.saved);
  EXPECT_FALSE(loaded.saveError);

  // The tax id loses its dots and gets a capital K, so 76.354.771-k becomes 76354771-K, and the
  // activity description is stored in giro_emis.
  EXPECT_EQ(row(QStringLiteral("rut_emisor || '|' || razon_social || '|' || giro_emis || '|' || acteco_code || '|' || "
                               "dir_origen || '|' || cmna_origen || '|' || ciudad_origen || '|' || cdg_sii_sucur || '|' || "
                               "fono || '|' || email")),
            "76354771-K|Almacén Sur SpA|Venta al por menor|471100|Av. Matta 120|Santiago|Santiago|81234|"
            "+56 2 2345 6789|caja@almacensur.cl");
  // No recognised "sells": the local column keeps its value; the tax rate and the
  // resolution arrive only through the configuration pull; the certificate is untouched.
  EXPECT_EQ(row(QStringLiteral("sells || '|' || pos_layout || '|' || scale_encoding || '|' || tax_rate_pct || '|' || "
                               "nro_resol || '|' || fch_resol || '|' || cert_holder_name")),
            "products|market|price|19.0|12|1999-01-01|Ana Pérez");
  // The column holds whole seconds since the epoch, so the clock is converted in the same way.
  EXPECT_EQ(row(QStringLiteral("updated_at")).toLongLong(), clock->now().toSecsSinceEpoch());
}

TEST_F(SettingsNotifierTest, AFailedLoadShowsTheTextOfItsStatus) {
  struct Case {
    std::string path;
    grpc::StatusCode code;
    std::string serverMessage;
    QString shown;
  };
  // The three paths cover the three calls of a load, and a failure of one is enough to fail it.
  // NOT_FOUND has a fixed text that hides the server's "org missing", while the message of
  // PERMISSION_DENIED is shown as sent. INTERNAL without a message falls back to its number, 13.
  const std::vector<Case> cases{
      {kGetOrgSettings, grpc::StatusCode::UNAVAILABLE, "", "No se pudo conectar con el servidor."},
      {kOrganization, grpc::StatusCode::NOT_FOUND, "org missing", "Configuración no encontrada."},
      {kGetOrgSettings, grpc::StatusCode::DEADLINE_EXCEEDED, "", GrpcError::timeoutMessage()},
      {kOrganization, grpc::StatusCode::PERMISSION_DENIED, "Sin permiso para ver la empresa",
       "Sin permiso para ver la empresa"},
      {kGetOrgSettings, grpc::StatusCode::INTERNAL, "", "Error desconocido (13)"},
      {kStores, grpc::StatusCode::UNAVAILABLE, "", "No se pudo conectar con el servidor."},
  };
  for (const Case& c : cases) {
    // Puts good answers back on the three paths first, so that the failure of the earlier case
    // does not remain beside the new one.
    serveOrganisation();
    server.fail(c.path, c.code, c.serverMessage);
    await(notifier()->load(QStringLiteral("org-1")));
    const auto* failure = std::get_if<SettingsFailure>(&notifier()->state());
    ASSERT_TRUE(failure) << c.path;
    EXPECT_EQ(failure->message, c.shown) << c.path;
  }
  EXPECT_EQ(count(QStringLiteral("sii_emisor_config")), 0) << "nothing is mirrored from a failed load";
  // Loading again after a failure goes through the loading state to the data.
  serveOrganisation();
  // The future is kept instead of awaited at once, because the loading state can be seen only
  // between the call and its end.
  QFuture<void> again = notifier()->load(QStringLiteral("org-1"));
  EXPECT_TRUE(std::holds_alternative<SettingsLoading>(notifier()->state()));
  await(again);
  EXPECT_TRUE(notifier()->loaded());
}

TEST_F(SettingsNotifierTest, ASaveSendsEveryFieldAndPublishesWhatTheServerStored) {
  serveOrganisation();
  await(notifier()->load(QStringLiteral("org-1")));
  // Gives the local row values that differ from those about to be saved, 19.0 against 19.5 and 80
  // against 0, so a save that wrongly wrote these columns would be noticed.
  exec(QStringLiteral("UPDATE sii_emisor_config SET tax_rate_pct = 19.0, nro_resol = 80, fch_resol = '2000-11-07', "
                      "sells = 'products'"));
  OrgEntity org = loadedOrFail().org;
  org.name = QStringLiteral("Almacén Sur Ltda");
  // Spaces and no hyphen this time: the server gets the text unchanged, while the local row must
  // hold 76123456-K.
  org.taxId = QStringLiteral("76 123 456 k");
  OrgSettingsEntity settings = loadedOrFail().settings;
  settings.orgId = QStringLiteral("org-1");
  settings.taxRatePct = 19.5;
  settings.nroResol = 0;
  settings.fchResol = QString();
  settings.scaleEncoding = ScaleEncoding::price;
  settings.sells = std::nullopt;
  // A day after the default would not be enough to tell by itself; the time is set here so that
  // updated_at can be compared with the moment of the save.
  clock->setNow(QDateTime(QDate(2026, 3, 3), QTime(8, 0)));

  QFuture<void> saving = notifier()->save(org, settings);
  EXPECT_TRUE(loadedOrFail().isSaving) << "the save shows at once";
  await(saving);

  const SettingsLoaded& done = loadedOrFail();
  EXPECT_FALSE(done.isSaving);
  EXPECT_TRUE(done.saved);
  EXPECT_FALSE(done.saveError);
  EXPECT_EQ(done.org.name, "Almacén Sur Ltda");
  // The values went out as a message, were echoed and were parsed again, so equality shows that no
  // field is lost on the way, the missing sells value and the empty date included.
  EXPECT_EQ(done.settings, settings);

  ASSERT_EQ(settingsSent().size(), 1u);
  const auto sent = settingsSent().front();
  EXPECT_EQ(sent.tax_rate_pct(), 19.5);
  EXPECT_EQ(sent.scale_encoding(), "price");
  EXPECT_EQ(sent.sells(), "") << "no known value goes as an empty text";
  EXPECT_EQ(sent.pos_layout(), "market");
  EXPECT_EQ(sent.razon_social(), "Almacén Sur SpA");
  EXPECT_EQ(sent.acteco_code(), "471100");
  EXPECT_EQ(sent.acteco_desc(), "Venta al por menor");
  EXPECT_EQ(sent.cdg_sii_sucur(), "81234");
  EXPECT_EQ(sent.email(), "caja@almacensur.cl");
  // The organisation is sent as well because its name and tax id differ from the loaded ones.
  const auto orgSent = server.callsTo(kUpdateOrganization).front().request<organization::UpdateOrganizationRequest>();
  EXPECT_EQ(orgSent.tax_id(), "76 123 456 k") << "the server keeps the text as sent";

  // The sells column keeps "products" because the saved settings have no sells value, just as
  // after a load without a recognised one.
  EXPECT_EQ(row(QStringLiteral("rut_emisor || '|' || scale_encoding || '|' || sells || '|' || tax_rate_pct || '|' || "
                               "nro_resol || '|' || fch_resol")),
            "76123456-K|price|products|19.0|80|2000-11-07")
      << "the tax rate and the resolution wait for the configuration pull";
  EXPECT_EQ(row(QStringLiteral("updated_at")).toLongLong(), clock->now().toSecsSinceEpoch());

  // A save that changes nothing still sends the settings and rewrites the row's time; the
  // organisation, as the server holds it, is not sent again.
  clock->setNow(QDateTime(QDate(2026, 3, 4), QTime(8, 0)));
  // Leaving out a save without changes is what the taxes card does, not the notifier: called
  // directly, it sends the settings again.
  await(notifier()->save(loadedOrFail().org, loadedOrFail().settings));
  EXPECT_EQ(server.callsTo(kUpdateOrganization).size(), 1u);
  EXPECT_EQ(settingsSent().size(), 2u);
  EXPECT_EQ(row(QStringLiteral("updated_at")).toLongLong(), clock->now().toSecsSinceEpoch());
}

// The organisation goes first, and the settings only once it is stored: a refusal of the
// organisation leaves nothing half saved; a refusal of the settings after it says what
// was stored, and the state and the local row hold the stored organisation.
TEST_F(SettingsNotifierTest, TheOrganisationIsStoredFirstAndAHalfSaveSaysWhatWasStored) {
  serveOrganisation();
  await(notifier()->load(QStringLiteral("org-1")));
  // A copy, since the state is replaced by the saves below and the old values are needed for
  // comparison.
  const SettingsLoaded before = loadedOrFail();
  OrgEntity org = before.org;
  org.taxId = QStringLiteral("76.543.210-3");
  OrgSettingsEntity settings = before.settings;
  settings.razonSocial = QStringLiteral("Almacén Norte SpA");

  // This is the first of the two requests, so its refusal ends the save before the settings are
  // sent.
  server.fail(kUpdateOrganization, grpc::StatusCode::INVALID_ARGUMENT, "RUT inválido");
  await(notifier()->save(org, settings));
  const SettingsLoaded refusedFirst = loadedOrFail();
  EXPECT_EQ(refusedFirst.saveError, QStringLiteral("RUT inválido"));
  EXPECT_EQ(refusedFirst.refusedPart, SettingsSavePart::organization);
  EXPECT_FALSE(refusedFirst.partlySaved);
  EXPECT_EQ(refusedFirst.org, before.org);
  EXPECT_TRUE(settingsSent().empty()) << "the settings wait for the organisation";

  // Replaces the refusal of the organisation with a good answer; the failure is then moved to the
  // second request, and the same values are saved again.
  serveOrganisation();
  server.fail(kUpdateOrgSettings, grpc::StatusCode::INVALID_ARGUMENT, "Razón social inválida");
  await(notifier()->save(org, settings));
  const SettingsLoaded half = loadedOrFail();
  // The first check ties the error to the helper that builds it, the second pins the wording the
  // user reads. The bare reason of the server stays available in refusal.
  EXPECT_EQ(half.saveError, SettingsNotifier::partlySavedMessage(QStringLiteral("Razón social inválida")));
  EXPECT_EQ(half.saveError,
            QStringLiteral("Se guardaron el nombre, el RUT y el logo de la empresa; no se guardaron los demás datos: "
                           "Razón social inválida"));
  EXPECT_EQ(half.refusedPart, SettingsSavePart::settings);
  EXPECT_EQ(half.refusal, QStringLiteral("Razón social inválida"));
  EXPECT_TRUE(half.partlySaved);
  EXPECT_FALSE(half.saved);
  EXPECT_EQ(half.org.taxId, QStringLiteral("76.543.210-3")) << "the server holds it";
  // The settings were refused, so the state keeps the loaded ones, although the organisation
  // beside them is already the new one.
  EXPECT_EQ(half.settings, before.settings);
  const auto calls = server.calls();
  // Searching from the end finds the latest call on the path and passes over the organisation
  // request that was refused earlier. A greater distance from the end means sent earlier: with the
  // organisation second to last and the settings last, the distances are 1 and 0.
  const auto orgCall = std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.path == kUpdateOrganization; });
  const auto settingsCall = std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.path == kUpdateOrgSettings; });
  ASSERT_TRUE(orgCall != calls.rend() && settingsCall != calls.rend());
  EXPECT_GT(orgCall - calls.rbegin(), settingsCall - calls.rbegin()) << "the organisation was sent first";
  EXPECT_EQ(row(QStringLiteral("rut_emisor || '|' || razon_social")), "76543210-3|Almacén Sur SpA")
      << "the local row holds what the server holds";

  // Sent again, only the half that was not stored goes.
  serveOrganisation();
  // The state already holds the new tax id after the half save, so the same organisation now
  // counts as unchanged and this count must not grow.
  const size_t orgCalls = server.callsTo(kUpdateOrganization).size();
  QFuture<void> again = notifier()->save(org, settings);
  EXPECT_FALSE(loadedOrFail().refusedPart) << "cleared as the next save starts";
  EXPECT_FALSE(loadedOrFail().partlySaved);
  await(again);
  EXPECT_TRUE(loadedOrFail().saved);
  EXPECT_EQ(server.callsTo(kUpdateOrganization).size(), orgCalls);
  EXPECT_EQ(row(QStringLiteral("rut_emisor || '|' || razon_social")), "76543210-3|Almacén Norte SpA");
}

TEST_F(SettingsNotifierTest, AFailedSaveKeepsTheLoadedValuesAndTheNextSaveClearsItsError) {
  serveOrganisation();
  await(notifier()->load(QStringLiteral("org-1")));
  // Copied so that it still holds the loaded values when the failed state is compared with it.
  const SettingsLoaded before = loadedOrFail();
  server.fail(kUpdateOrgSettings, grpc::StatusCode::UNAVAILABLE, "");
  OrgSettingsEntity changed = before.settings;
  changed.scaleEncoding = ScaleEncoding::price;

  await(notifier()->save(before.org, changed));
  const SettingsLoaded& failed = loadedOrFail();
  EXPECT_EQ(failed.saveError, QStringLiteral("No se pudo conectar con el servidor."));
  EXPECT_EQ(failed.refusedPart, SettingsSavePart::settings) << "the organisation, unchanged, was not sent";
  EXPECT_FALSE(failed.partlySaved);
  EXPECT_FALSE(failed.saved);
  EXPECT_FALSE(failed.isSaving);
  EXPECT_EQ(failed.settings, before.settings);
  EXPECT_EQ(failed.org, before.org);
  // This "weight" was written by the load; the refused "price" must not reach the row, which
  // mirrors what the server holds.
  EXPECT_EQ(row(QStringLiteral("scale_encoding")), "weight") << "nothing is mirrored from a failed save";

  serveOrganisation();
  QFuture<void> again = notifier()->save(before.org, changed);
  // Read before the future is awaited: the old error is removed when the save begins, not when it
  // succeeds.
  EXPECT_FALSE(loadedOrFail().saveError) << "cleared as the next save starts";
  await(again);
  EXPECT_TRUE(loadedOrFail().saved);
  EXPECT_EQ(row(QStringLiteral("scale_encoding")), "price");
}

TEST_F(SettingsNotifierTest, ASaveBeforeTheSettingsLoadedSendsNothing) {
  // The future completes although nothing is done, so a caller that waits for it does not hang,
  // and the state stays at loading instead of turning into a failure.
  await(notifier()->save(OrgEntity{}, OrgSettingsEntity{}));
  EXPECT_TRUE(std::holds_alternative<SettingsLoading>(notifier()->state()));
  EXPECT_TRUE(server.callsTo(kUpdateOrgSettings).empty());
}

}  // namespace
}  // namespace morvia::test
