// The certificate and CAF notifiers over a repository the test answers by hand, a real
// database file for the emitter row and the recording sync runner for the pull.
#include "core/security/security_providers.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "dte_pages_fixture.h"
#include "features/dte/data/cert_processor/sii_cert_processor_datasource.h"
#include "features/dte/presentation/providers/sii_cert_notifier.h"
#include "features/dte/presentation/providers/sii_folio_notifier.h"

namespace morvia::test {
namespace {

// Everything except id, active flag and organisation is fixed, so a test can rebuild the entity it
// answered with and compare whole states, as in stateCert("new", true).
SiiCertEntity stateCert(const char* id, bool active, const char* org = "org-1") {
  SiiCertEntity c;
  c.id = QString::fromLatin1(id);
  c.orgId = QString::fromLatin1(org);
  c.holderName = QStringLiteral("Ana Pérez");
  c.holderRut = QStringLiteral("11.111.111-1");
  c.validFrom = QDate(2026, 1, 1);
  c.validUntil = QDate(2027, 1, 1);
  c.active = active;
  return c;
}

// Sets just the three fields the folio tests tell ranges apart by; the rest keep the entity's
// defaults, so two calls with the same numbers are interchangeable in expected lists.
SiiFolioEntity stateRange(qint64 code, qint64 start, qint64 end) {
  SiiFolioEntity f;
  f.dteCode = code;
  f.startNum = start;
  f.endNum = end;
  return f;
}

class SiiStateTest : public DtePagesFixture {
 protected:
  std::shared_ptr<SiiCertNotifier> certNotifier() { return makeSiiCertNotifier(scope); }
  std::shared_ptr<SiiFolioNotifier> folioNotifier() { return makeSiiFolioNotifier(scope); }

  // An emitter row with its emitter data and the sealed material of a certificate.
  void emitterWithMaterial() {
    // The dates are epoch milliseconds for 2026-01-01 and 2027-01-01 UTC, the same days stateCert
    // uses. The material is the plain word 'sealed', which is enough for tests that look at
    // whether the columns are kept or emptied.
    exec(QStringLiteral("INSERT INTO sii_emisor_config (org_id, rut_emisor, razon_social, cert_material_enc, "
                        "cert_holder_name, cert_holder_rut, cert_valid_from, cert_valid_until, updated_at) VALUES "
                        "('org-1', '76543210-3', 'Almacén Ana', 'sealed', 'Ana', '11.111.111-1', 1767225600000, "
                        "1798761600000, 1767225600000)"));
  }
  // The notifier showing certificate c1 over an emitter row with its material, its
  // deactivation asked for.
  std::pair<std::shared_ptr<SiiCertNotifier>, QFuture<bool>> deactivatingLoadedCert() {
    // The row has to exist before the load, because the loaded state's terminalProblem depends on
    // the material stored in it.
    emitterWithMaterial();
    auto notifier = certNotifier();
    auto loaded = notifier->load(QStringLiteral("org-1"));
    repository->listCertsCalls.last().resolve({stateCert("c1", true)});
    // EXPECT and not ASSERT: gtest's ASSERT macros return void, which does not compile in a helper
    // that returns a value.
    EXPECT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
    // The deactivation is already recorded in the repository when this returns, but unanswered.
    // The caller chooses the outcome through deactivateCalls.last(), and can alter the database or
    // drop the notifier first.
    return {notifier, notifier->deactivateCertificate()};
  }
  // In SQLite a NULL operand makes the whole || chain NULL, so the two nullable dates go through
  // COALESCE and show as 'null'. The text columns have no such guard: a cleared one must hold an
  // empty string, which shows as nothing between two bars.
  QString certColumns() {
    return queryOne(QStringLiteral("SELECT rut_emisor || '|' || razon_social || '|' || cert_material_enc || '|' || "
                                   "cert_holder_name || '|' || cert_holder_rut || '|' || "
                                   "COALESCE(cert_valid_from, 'null') || '|' || COALESCE(cert_valid_until, 'null') "
                                   "FROM sii_emisor_config WHERE org_id = 'org-1'"));
  }
};

TEST_F(SiiStateTest, LoadShowsTheFirstActiveCertificateAndPullsIt) {
  auto notifier = certNotifier();
  auto loaded = notifier->load(QStringLiteral("org-1"));
  // The repository has not answered yet, so this sees the state that load sets before it waits.
  EXPECT_TRUE(std::holds_alternative<SiiCertLoading>(notifier->state()));
  // The inactive "a" comes first and two active ones follow, so picking the first entry, or the
  // last active one, would both fail the check for "b".
  repository->listCertsCalls.last().resolve({stateCert("a", false), stateCert("b", true), stateCert("c", true)});
  ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
  // The pointer looks into the notifier's own state, so it must not be used after anything that
  // changes that state.
  const auto* state = std::get_if<SiiCertLoaded>(&notifier->state());
  ASSERT_TRUE(state && state->cert);
  EXPECT_EQ(state->cert->id, QStringLiteral("b"));
  // ASSERT, because the next lines index runs[0] and would read out of bounds on an empty list.
  ASSERT_EQ(syncRunner->runs.size(), 1u);
  EXPECT_EQ(syncRunner->runs[0].entity, QStringLiteral("sii_cert"));
  EXPECT_EQ(syncRunner->runs[0].orgId, QStringLiteral("org-1"));
}

TEST_F(SiiStateTest, LoadWithoutActiveCertificateAndLoadFailures) {
  auto notifier = certNotifier();
  auto loaded = notifier->load(QStringLiteral("org-1"));
  repository->listCertsCalls.last().resolve({stateCert("a", false)});
  ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
  EXPECT_EQ(notifier->state(), SiiCertState(SiiCertLoaded{}));
  // With no active certificate there is nothing to fetch for this terminal, so the load ends
  // without a pull.
  EXPECT_TRUE(syncRunner->runs.empty());

  const struct {
    Failure failure;
    const char* shown;
  } cases[] = {
      {siiUnavailable(), "No se pudo conectar con el servidor."},
      {Failure(QStringLiteral("otra cosa")), "Error inesperado al cargar el certificado."},
  };
  for (const auto& c : cases) {
    // The same notifier is reused: the first case reloads from a loaded state, the second from the
    // failure left by the first. Both must end in SiiCertFailure.
    auto again = notifier->load(QStringLiteral("org-1"));
    repository->listCertsCalls.last().fail(c.failure);
    ASSERT_TRUE(waitUntil([&] { return again.isFinished(); }));
    const auto* failure = std::get_if<SiiCertFailure>(&notifier->state());
    ASSERT_TRUE(failure);
    // A SiiException reaches the user with its own message; other failures are replaced by the
    // generic text, so "otra cosa" must not show.
    if (c.failure.is<SiiException>()) EXPECT_EQ(failure->message, c.failure.message());
    else EXPECT_EQ(failure->message, QString::fromUtf8(c.shown));
  }
}

TEST_F(SiiStateTest, UploadRegistersEvenWhenThePullFails) {
  // Makes the pull that follows the registration throw. The upload must still report true, since
  // the server has accepted the certificate by then.
  syncRunner->onRun = [](const RecordingSyncRunner::Run&) { throw Failure(QStringLiteral("sin red")); };
  auto notifier = certNotifier();
  auto uploaded = notifier->uploadCertificate("PFX", QStringLiteral("firma.pfx"), QStringLiteral("org-1"),
                                              QStringLiteral(" clave "));
  // Nothing was loaded before, yet the upload moves straight to a loaded state with isUploading
  // set, while the repository call is still pending.
  const auto* uploading = std::get_if<SiiCertLoaded>(&notifier->state());
  ASSERT_TRUE(uploading);
  EXPECT_TRUE(uploading->isUploading);
  // The password keeps its surrounding spaces: they may be part of it, so trimming would make a
  // valid password fail.
  EXPECT_EQ(repository->uploadCertCalls.last().args,
            (QStringList{QStringLiteral("PFX"), QStringLiteral("firma.pfx"), QStringLiteral(" clave ")}));
  repository->uploadCertCalls.last().resolve(stateCert("new", true));
  ASSERT_TRUE(waitUntil([&] { return uploaded.isFinished(); }));
  EXPECT_TRUE(uploaded.result());
  // The pull failed, so this terminal has nothing to sign with.
  EXPECT_EQ(notifier->state(),
            SiiCertState(SiiCertLoaded{.cert = stateCert("new", true),
                                       .terminalProblem = QStringLiteral(
                                           "Este equipo aún no tiene guardado el certificado de firma.")}));
  // The runner records the failed run too, so one entry means the pull was tried once and not
  // repeated.
  EXPECT_EQ(syncRunner->runs.size(), 1u);
}

// Active on the server is not enough: after the pull the card says whether this
// terminal's own copy can sign, and why not.
TEST_F(SiiStateTest, TheTerminalsOwnCopyDecidesWhetherTheCertificateSignsHere) {
  auto vault = scope.read(signingMaterialVaultProvider);
  // Sealed once, while the keychain works. Each case later starts with a fresh vault, so the first
  // one opens this text only if the key can be found again outside the vault that sealed it.
  const QString sealed = await(vault->seal(QStringLiteral("org-1"), SigningMaterial{QStringLiteral("UEZY"), QStringLiteral("clave")}));
  struct Case {
    const char* name;
    QString material;  // stored in the emitter row
    bool noService;    // the session bus has no Secret Service
    std::optional<QString> problem;
  };
  // An unreachable keychain takes precedence over missing material: with noService set, the
  // message is the same whether or not something is stored. An empty problem means this terminal
  // can sign.
  const Case cases[] = {
      {"stored and it opens", sealed, false, std::nullopt},
      {"stored, no keychain", sealed, true, keychainUnreachableMessage()},
      {"nothing stored, no keychain", QString(), true, keychainUnreachableMessage()},
      {"nothing stored", QString(), false, QStringLiteral("Este equipo aún no tiene guardado el certificado de firma.")},
      {"stored but damaged", QStringLiteral("v1:AAAA"), false,
       QStringLiteral("Firma no disponible en este equipo (el certificado guardado está dañado). Sincroniza con red "
                      "para recuperar el certificado.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec(QStringLiteral("DELETE FROM sii_emisor_config"));
    // The placeholder sits inside quotes, so the null QString of the "nothing stored" cases is
    // written as an empty string and not as SQL NULL.
    exec(QStringLiteral("INSERT INTO sii_emisor_config (org_id, rut_emisor, cert_material_enc, updated_at) VALUES "
                        "('org-1', '76543210-3', '%1', 1767225600000)").arg(c.material));
    // Assigned on every pass, so the cases that need a working keychain also undo the outage left
    // by the case before them.
    keychain->readUnavailable = keychain->writeUnavailable = c.noService;
    scope.invalidate(signingMaterialVaultProvider);  // a fresh vault: no key resolved yet
    auto notifier = certNotifier();
    auto loaded = notifier->load(QStringLiteral("org-1"));
    repository->listCertsCalls.last().resolve({stateCert("a", true)});
    ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
    const auto* state = std::get_if<SiiCertLoaded>(&notifier->state());
    ASSERT_TRUE(state && state->cert);
    EXPECT_EQ(state->terminalProblem, c.problem);
  }
}

TEST_F(SiiStateTest, FailedUploadsKeepTheStateWithTheirMessage) {
  // The first two failures carry text meant for the user, which is shown unchanged. The last is a
  // bare failure, whose "x" must give way to the generic message.
  const struct {
    Failure failure;
    QString shown;
  } cases[] = {
      {kept(CertProcessException(QStringLiteral("El certificado o la contraseña son incorrectos."))),
       QStringLiteral("El certificado o la contraseña son incorrectos.")},
      {siiUnavailable(), siiUnavailable().message()},
      {Failure(QStringLiteral("x")), QStringLiteral("Error inesperado al guardar el certificado.")},
  };
  for (const auto& c : cases) {
    // A new notifier for each case, so an actionError from the previous one cannot make this one
    // pass.
    auto notifier = certNotifier();
    // Started from a failed load: the result is a loaded state without certificate.
    auto loaded = notifier->load(QStringLiteral("org-1"));
    repository->listCertsCalls.last().fail(siiTimeout());
    ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
    auto uploaded = notifier->uploadCertificate("PFX", QStringLiteral("f.p12"), QStringLiteral("org-1"),
                                                QStringLiteral("p"));
    repository->uploadCertCalls.last().fail(c.failure);
    ASSERT_TRUE(waitUntil([&] { return uploaded.isFinished(); }));
    EXPECT_FALSE(uploaded.result());
    // Comparing the whole state also proves that isUploading is off again and that no certificate
    // appeared.
    EXPECT_EQ(notifier->state(), SiiCertState(SiiCertLoaded{.actionError = c.shown}));
  }
}

TEST_F(SiiStateTest, DeactivationEmptiesTheLocalCertificateColumnsOnly) {
  emitterWithMaterial();
  auto notifier = certNotifier();
  // The await finishes without any repository answer, which shows the notifier returns at once
  // when it has no loaded certificate to deactivate.
  EXPECT_FALSE(await(notifier->deactivateCertificate()));  // still loading: nothing is called
  EXPECT_EQ(repository->deactivateCalls.count(), 0);

  auto loaded = notifier->load(QStringLiteral("org-1"));
  repository->listCertsCalls.last().resolve({stateCert("c1", true)});
  ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
  auto done = notifier->deactivateCertificate();
  EXPECT_TRUE(std::get<SiiCertLoaded>(notifier->state()).isDeactivating);
  // The method takes no id: it comes from the certificate in the loaded state, here "c1".
  EXPECT_EQ(repository->deactivateCalls.last().args, QStringList{QStringLiteral("c1")});
  repository->deactivateCalls.last().resolve(true);
  ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
  EXPECT_TRUE(done.result());
  EXPECT_EQ(notifier->state(), SiiCertState(SiiCertLoaded{}));
  // The emitter's RUT and name survive, the material and both holder fields become empty strings
  // and the dates NULL. Deleting the whole row would lose the emitter data.
  EXPECT_EQ(certColumns(), QStringLiteral("76543210-3|Almacén Ana||||null|null"));
}

TEST_F(SiiStateTest, DeactivationClearsTheLocalCopyEvenAfterThePageWent) {
  auto started = deactivatingLoadedCert();
  // Moved, not copied: a copy would leave a second owner inside the pair, and the reset below
  // would not destroy the notifier.
  std::shared_ptr<SiiCertNotifier> notifier = std::move(started.first);
  const QFuture<bool> done = started.second;
  notifier.reset();  // the page closed while the server worked
  repository->deactivateCalls.last().resolve(true);
  ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
  // False although the server and the local clear both succeeded, as no notifier is left to show
  // the result. The database row is what proves the work was completed.
  EXPECT_FALSE(done.result());
  EXPECT_EQ(certColumns(), QStringLiteral("76543210-3|Almacén Ana||||null|null"));
}

TEST_F(SiiStateTest, DeactivationWhoseLocalClearFailsIsNotDone) {
  auto started = deactivatingLoadedCert();
  std::shared_ptr<SiiCertNotifier> notifier = std::move(started.first);
  const QFuture<bool> done = started.second;
  // The server deactivates it, but this terminal cannot write its row.
  exec(QStringLiteral("CREATE TRIGGER refuse_clear BEFORE UPDATE ON sii_emisor_config "
                      "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END"));
  // The trigger has to be in place before this answer, because the local clear runs once the
  // server confirms.
  repository->deactivateCalls.last().resolve(true);
  ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
  EXPECT_FALSE(done.result());
  // The certificate leaves the state even so, since it is no longer active on the server; the
  // message tells the user that the local copy remains.
  EXPECT_EQ(notifier->state(),
            SiiCertState(SiiCertLoaded{
                .actionError = QStringLiteral("El certificado se desactivó, pero no se pudo borrar de este terminal.")}));
  // RAISE(ABORT) undoes the whole UPDATE statement, so no column is left half cleared.
  EXPECT_EQ(certColumns(), QStringLiteral("76543210-3|Almacén Ana|sealed|Ana|11.111.111-1|1767225600000|1798761600000"));
}

TEST_F(SiiStateTest, FailedDeactivationKeepsCertificateAndRow) {
  auto started = deactivatingLoadedCert();
  std::shared_ptr<SiiCertNotifier> notifier = std::move(started.first);
  const QFuture<bool> done = started.second;
  repository->deactivateCalls.last().fail(Failure(QStringLiteral("boom")));
  ASSERT_TRUE(waitUntil([&] { return done.isFinished(); }));
  EXPECT_FALSE(done.result());
  EXPECT_EQ(notifier->state(),
            SiiCertState(SiiCertLoaded{
                .cert = stateCert("c1", true),
                .actionError = QStringLiteral("Error inesperado al desactivar el certificado."),
                // The row's material is a stand-in that no vault opens.
                .terminalProblem = QStringLiteral("Firma no disponible en este equipo (formato de material "
                                                  "desconocido). Sincroniza con red para recuperar el certificado.")}));
  // The local columns are cleared only after the server confirms, so a refused deactivation leaves
  // the row as it was.
  EXPECT_EQ(certColumns(), QStringLiteral("76543210-3|Almacén Ana|sealed|Ana|11.111.111-1|1767225600000|1798761600000"));
}

TEST_F(SiiStateTest, CafUploadReloadsTheRanges) {
  auto notifier = folioNotifier();
  auto loaded = notifier->load(QStringLiteral("development"));
  EXPECT_EQ(repository->listFoliosCalls.last().args, QStringList{QStringLiteral("development")});
  repository->listFoliosCalls.last().fail(Failure(QStringLiteral("x")));
  ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
  EXPECT_EQ(notifier->state(), SiiFolioState(SiiFolioFailure{QStringLiteral("Error inesperado al cargar los folios.")}));

  // Starts from the failed load above: the upload replaces the failure with a loaded state, so its
  // progress can be shown.
  auto uploaded = notifier->uploadCaf("CAF", QStringLiteral("development"), QStringLiteral("caf.xml"), 0);
  EXPECT_TRUE(std::get<SiiFolioLoaded>(notifier->state()).isUploading);
  EXPECT_EQ(repository->uploadCafCalls.last().args,
            (QStringList{QStringLiteral("CAF"), QStringLiteral("development"), QStringLiteral("caf.xml"),
                         QStringLiteral("0")}));
  repository->uploadCafCalls.last().resolve(stateRange(33, 1, 50));
  // The reload is a second list call, made after the upload is answered. Without this wait, last()
  // could still be the first call, which was already failed.
  ASSERT_TRUE(waitUntil([&] { return repository->listFoliosCalls.count() == 2; }));
  repository->listFoliosCalls.last().resolve({stateRange(39, 1, 100), stateRange(33, 1, 50)});
  ASSERT_TRUE(waitUntil([&] { return uploaded.isFinished(); }));
  EXPECT_TRUE(uploaded.result());
  // The list is the server's answer in the server's order, 39 before 33, with the new range
  // appearing once and not added again by the upload.
  EXPECT_EQ(notifier->state(), SiiFolioState(SiiFolioLoaded{.folios = {stateRange(39, 1, 100), stateRange(33, 1, 50)}}));
}

TEST_F(SiiStateTest, CafRegisteredButNotReloadedIsReportedAsRegistered) {
  auto notifier = folioNotifier();
  auto loaded = notifier->load(QStringLiteral("production"));
  repository->listFoliosCalls.last().resolve({stateRange(39, 1, 100)});
  ASSERT_TRUE(waitUntil([&] { return loaded.isFinished(); }));
  auto uploaded = notifier->uploadCaf("CAF", QStringLiteral("production"), QStringLiteral("caf.xml"), 150);
  repository->uploadCafCalls.last().resolve(stateRange(33, 1, 50));
  ASSERT_TRUE(waitUntil([&] { return repository->listFoliosCalls.count() == 2; }));
  repository->listFoliosCalls.last().fail(siiUnavailable());
  ASSERT_TRUE(waitUntil([&] { return uploaded.isFinished(); }));
  // True despite the failed reload: the CAF is registered, and reporting a failure would invite
  // the user to upload it again.
  EXPECT_TRUE(uploaded.result());
  const auto& state = std::get<SiiFolioLoaded>(notifier->state());
  // Without a fresh list, the range returned by the upload is appended to the one already shown:
  // 39 from the load, then 33.
  EXPECT_EQ(state.folios, (QList<SiiFolioEntity>{stateRange(39, 1, 100), stateRange(33, 1, 50)}));
  EXPECT_FALSE(state.isUploading);
  ASSERT_TRUE(state.actionError);
  // Only the start and the end are pinned: first that the CAF was registered, last the reason the
  // reload failed. The wording between them is free to change.
  EXPECT_TRUE(state.actionError->startsWith(QStringLiteral("El CAF quedó registrado")));
  EXPECT_TRUE(state.actionError->endsWith(siiUnavailable().message()));
}

TEST_F(SiiStateTest, FailedCafUploadKeepsTheListWithTheMessage) {
  auto notifier = folioNotifier();
  // Uploads without a load first, so the list kept after the failure is the empty one.
  auto uploaded = notifier->uploadCaf("CAF", QStringLiteral("production"), QStringLiteral("caf.xml"), 0);
  repository->uploadCafCalls.last().fail(kept(CertProcessException(QStringLiteral("El archivo CAF no es válido."))));
  ASSERT_TRUE(waitUntil([&] { return uploaded.isFinished(); }));
  EXPECT_FALSE(uploaded.result());
  EXPECT_EQ(notifier->state(),
            SiiFolioState(SiiFolioLoaded{.actionError = QStringLiteral("El archivo CAF no es válido.")}));
}

}  // namespace
}  // namespace morvia::test
