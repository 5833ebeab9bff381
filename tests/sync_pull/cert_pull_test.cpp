/*
 * Runs the sii_cert pull against a scripted server and checks the emitter row and the stored mark
 * it leaves. The set-up enrols a device and scripts the changed and the full certificate lists;
 * each test then scripts the answer for the signing material, pulls, and reads back the database
 * and the preferences. Scripted answers stay in force until replaced, so a later pull in the same
 * test may reuse an earlier one. The mark is the state that links one pull to the next: it decides
 * what the next request asks for.
 */
#include "core/security/security_providers.h"
#include "core/security/signing_material_vault.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "proto/sii.pb.h"
#include "sync_pull_fixture.h"
#include "taxsign_material.h"

namespace morvia::test {
namespace {

const std::string kCertsSyncPath = "/sii.SiiService/ListCertsSync";
const std::string kCertsPath = "/sii.SiiService/ListCerts";
const std::string kMaterialPath = "/sii.SiiService/GetSigningMaterial";

// The tax number is given with dots and a small k on purpose: the pull is expected to store
// 12.345.678-k as 12345678-K.
sii::SiiCertItem certItem(const std::string& id, const std::string& holder, const std::string& updatedAt) {
  sii::SiiCertItem c;
  c.set_id(id);
  c.set_org_id("org-1");
  c.set_holder_name(holder);
  c.set_holder_rut("12.345.678-k");
  c.set_valid_from("2025-01-01");
  c.set_valid_until("2026-01-01");
  c.set_active(true);
  c.set_updated_at(updatedAt);
  return c;
}

class CertPullTest : public SyncPullFixture {
 protected:
  void SetUp() override {
    SyncPullFixture::SetUp();
    // The test certificate is valid from an hour ago for a year.
    clock->setNow(QDateTime::currentDateTimeUtc());
    DeviceInfoEntity device;
    device.id = QStringLiteral("dev-1");
    device.storeId = QStringLiteral("store-1");
    device.name = QStringLiteral("Caja 1");
    device.certFingerprint = QStringLiteral("fp");
    device.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
    device.environment = QStringLiteral("production");
    auto done = settle(scope.read(deviceInfoProvider)->save(device));
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without its device.
    ASSERT_FALSE(done.failure);
    sii::ListSiiCertsResponse changes;
    *changes.add_certs() = certItem("c2", "Ana Pérez", "2025-03-01T10:00:00.250Z");
    // Only c2 counts as changed, and its time is the mark the tests expect, milliseconds included.
    server.reply(kCertsSyncPath, changes);
    sii::ListSiiCertsResponse certs;
    *certs.add_certs() = certItem("c1", "Juan Soto", "2025-02-01T10:00:00Z");
    *certs.add_certs() = certItem("c2", "Ana Pérez", "2025-03-01T10:00:00.250Z");
    // The order matters: c1 comes first, so it is the one taken when the material names a
    // certificate that is not in the list.
    server.reply(kCertsPath, certs);
  }
  // The defaults give material that opens, so a test passes only what it wants to spoil. The
  // certificate id is not checked against the lists here, which lets a test name an unknown one.
  void serveMaterial(const std::string& certId, const std::string& password = taxsign_test::kPassword,
                     const std::string& pfx = taxsign_test::certificate().pfxModern) {
    sii::GetSigningMaterialResponse material;
    material.set_cert_id(certId);
    material.set_cert_pfx_b64(taxsign_test::base64(pfx));
    material.set_cert_password(password);
    server.reply(kMaterialPath, material);
  }
  // Takes any SQL expression over the row, not just a column name. Columns joined with || come
  // back as NULL when one of them is NULL, so a joined comparison also checks that each part is
  // set.
  QString row(const QString& columns) {
    return queryOne(QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM sii_emisor_config WHERE org_id = 'org-1'"));
  }

  const QString markKey = QStringLiteral("sii_cert_last_update_at_org-1");
};

TEST_F(CertPullTest, SealsTheMaterialOfTheChosenCertificateAndClearsOtherOrganisations) {
  // Material of a second organisation, there to be wiped: the pull for org-1 must leave none but
  // its own.
  exec(QStringLiteral("INSERT INTO sii_emisor_config (org_id, cert_material_enc, updated_at) "
                      "VALUES ('org-2', 'v1:otra', 1735689600)"));
  serveMaterial("c2");
  EXPECT_EQ(pull(QStringLiteral("sii_cert")), SyncOutcome::success(1));
  EXPECT_EQ(row(QStringLiteral("cert_holder_name || '|' || cert_holder_rut")), QStringLiteral("Ana Pérez|12345678-K"));
  const QString sealed = row(QStringLiteral("cert_material_enc"));
  EXPECT_TRUE(sealed.startsWith(QStringLiteral("v1:")));
  EXPECT_FALSE(sealed.contains(QString::fromStdString(taxsign_test::kPassword)));
  // Opening the sealed text again proves that it holds the password, which the check above only
  // shows is not stored in the clear.
  auto opened = settle(scope.read(signingMaterialVaultProvider)->open(kOrg, sealed));
  ASSERT_TRUE(opened.value) << (opened.failure ? opened.failure->message().toStdString() : std::string());
  EXPECT_EQ(opened.value->password, QString::fromStdString(taxsign_test::kPassword));
  EXPECT_EQ(queryOne(QStringLiteral("SELECT cert_material_enc FROM sii_emisor_config WHERE org_id = 'org-2'")), QString());
  EXPECT_EQ(prefs->value(markKey).toString(), QStringLiteral("2025-03-01T10:00:00.250Z"));

  // The material opens: the next request continues from the mark. A material naming an
  // unknown certificate takes the list's first one.
  serveMaterial("c9");
  EXPECT_EQ(pull(QStringLiteral("sii_cert")), SyncOutcome::success(1));
  // The last recorded call is the one made by the pull just above, so this reads the second
  // request and not the first.
  EXPECT_EQ(server.callsTo(kCertsSyncPath).back().request<sii::ListSiiCertsSyncRequest>().last_updated_at(),
            "2025-03-01T10:00:00.250Z");
  EXPECT_EQ(row(QStringLiteral("cert_holder_name")), QStringLiteral("Juan Soto"));

  // Material that no longer opens (sealed under a lost key) asks for everything again.
  exec(QStringLiteral("UPDATE sii_emisor_config SET cert_material_enc = 'v1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA'"));
  EXPECT_EQ(pull(QStringLiteral("sii_cert")), SyncOutcome::success(1));
  // The test does not remove the stored mark, so the empty value shows that material which fails
  // to open overrides it.
  EXPECT_EQ(server.callsTo(kCertsSyncPath).back().request<sii::ListSiiCertsSyncRequest>().last_updated_at(), "");
}

TEST_F(CertPullTest, MaterialThatCannotSignIsRefusedAndTheWorkingOneStays) {
  serveMaterial("c2");
  ASSERT_EQ(pull(QStringLiteral("sii_cert")), SyncOutcome::success(1));
  // Both columns in one string, so a refused pull that touched either the material or the holder
  // would show.
  const QString working = row(QStringLiteral("cert_material_enc || '|' || cert_holder_name"));
  const QString mark = prefs->value(markKey).toString();
  // The mark is taken away so that the loop can tell whether a refused pull writes one; the
  // material stays, as the row to be preserved.
  prefs->remove(markKey);

  struct Case {
    const char* name;
    std::string password;
    std::string pfx;
    // The time the clock shows during the case, so that expiry can be tested with a valid
    // certificate.
    QDateTime at;
    const char* reason;
  };
  // Read before the loop, which moves the clock. The test certificate lasts a year, so two years
  // on it has expired, while the first two cases fail at a time when it is still valid.
  const QDateTime now = clock->now();
  const Case cases[] = {
      {"wrong password", "otra", taxsign_test::certificate().pfxModern, now, "la contraseña no abre el certificado"},
      {"not a certificate", taxsign_test::kPassword, "no soy un pfx", now, "el archivo no es un certificado PKCS#12"},
      {"expired", taxsign_test::kPassword, taxsign_test::certificate().pfxRc2, now.addYears(2),
       "el certificado está vencido"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clock->setNow(c.at);
    // Names c1 while the working row came from c2, so a wrongly accepted certificate would change
    // the holder to Juan Soto.
    serveMaterial("c1", c.password, c.pfx);
    EXPECT_EQ(pull(QStringLiteral("sii_cert")),
              SyncOutcome::failure(QStringLiteral("El certificado recibido del servidor no sirve para firmar: ") +
                                   QString::fromUtf8(c.reason) + QLatin1Char('.')));
    EXPECT_EQ(row(QStringLiteral("cert_material_enc || '|' || cert_holder_name")), working);
    EXPECT_FALSE(prefs->contains(markKey)) << "the mark stays where it was";
  }
  // Shows that the first pull did write a mark, without which its absence in the loop would prove
  // nothing.
  EXPECT_FALSE(mark.isEmpty());
}

TEST_F(CertPullTest, ClearsTheCertificateWhenTheServerHasNoneOrRefusesTheDevice) {
  // Having no material is a normal answer: the pull succeeds, clears the certificate and advances
  // the mark, unlike the refusal further down.
  server.fail(kMaterialPath, grpc::StatusCode::NOT_FOUND, "");
  exec(QStringLiteral("INSERT INTO sii_emisor_config (org_id, cert_material_enc, cert_holder_name, updated_at) "
                      "VALUES ('org-1', 'v1:vieja', 'Ana', 1735689600)"));
  EXPECT_EQ(pull(QStringLiteral("sii_cert")), SyncOutcome::success(1));
  // The result ||1 means two empty strings and a NULL date: had the material or the name been
  // NULL, the whole expression would be NULL instead.
  EXPECT_EQ(row(QStringLiteral("cert_material_enc || '|' || cert_holder_name || '|' || (cert_valid_from IS NULL)")),
            QStringLiteral("||1"));
  EXPECT_EQ(prefs->value(markKey).toString(), QStringLiteral("2025-03-01T10:00:00.250Z"));

  // Puts a name back so that the second clearing has something to remove.
  exec(QStringLiteral("UPDATE sii_emisor_config SET cert_holder_name = 'Ana'"));
  prefs->remove(markKey);
  server.fail(kMaterialPath, grpc::StatusCode::PERMISSION_DENIED, "no");
  // A refused device loses its certificate too, but the pull reports a failure and leaves no mark.
  EXPECT_EQ(pull(QStringLiteral("sii_cert")),
            SyncOutcome::failure(QStringLiteral("Este terminal no está autorizado para firmar documentos.")));
  EXPECT_EQ(row(QStringLiteral("cert_holder_name")), QString());
  EXPECT_FALSE(prefs->contains(markKey));

  // Changes but no certificate at all: cleared, and the mark advances.
  server.reply(kCertsPath, sii::ListSiiCertsResponse());
  // The material call is still scripted to refuse, so success here shows that the empty list
  // settles the outcome.
  EXPECT_EQ(pull(QStringLiteral("sii_cert")), SyncOutcome::success(1));
  // With the full list empty, this time can only come from c2 in the list of changes.
  EXPECT_EQ(prefs->value(markKey).toString(), QStringLiteral("2025-03-01T10:00:00.250Z"));
}

}  // namespace
}  // namespace morvia::test
