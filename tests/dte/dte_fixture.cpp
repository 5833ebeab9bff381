/*
 * Builds a terminal able to sign tax documents inside a test, with the key store and documents
 * folder swapped for test-owned ones and the certificate and CAFs taken from generated test
 * material. The base set-up installs those overrides first; session, device, emitter and leases
 * are then written through the scope's own providers and database, where the services under test
 * read them. Database writes are settled before a helper returns, so the next step finds the rows
 * in place. The signing variant runs the session, device and emitter steps itself and leaves folio
 * leases to each test.
 */
#include "dte_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/security/security_providers.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/services/dte_documents_folder.h"
#include "platform/future.h"
#include "proto/sii.pb.h"
#include "taxsign_material.h"

#include <map>

namespace morvia::test {

const QString DteFixture::kOrg = QStringLiteral("org-1");
const QString DteFixture::kDevice = QStringLiteral("device-1");

// Reads and writes complete at once on the key held in memory, so a read after a write returns the
// last key written.
Future<std::optional<QByteArray>> MemoryKeyStore::read() { return readyFuture(key); }
Future<void> MemoryKeyStore::write(const QByteArray& k) {
  key = k;
  return readyFuture();
}

// The base set-up runs first, then the overrides go in before any helper here reads from the
// scope. The documents path lies under the test's own directory.
void DteFixture::SetUp() {
  AuthFixture::SetUp();
  scope.overrideValue<DeviceKeyStore>(deviceKeyStoreProvider, keyStore);
  scope.overrideValue(dteDocumentsFolderProvider, std::make_shared<QString>(dir.filePath(QStringLiteral("Documents"))));
}

// Text that is not a number, the empty string included, converts to 0, so an expected 0 does not
// by itself prove that a value was stored.
qint64 DteFixture::number(const QString& sql) { return queryOne(sql).toLongLong(); }

void DteFixture::signIn(const QString& orgId) { storeSession(orgId); }

void DteFixture::enrol(const QString& environment, const QString& deviceId) {
  DeviceInfoEntity device;
  device.id = deviceId;
  device.storeId = QStringLiteral("store-1");
  device.name = QStringLiteral("Caja 1");
  device.certFingerprint = QStringLiteral("fp");
  device.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
  device.environment = environment;
  auto done = settle(scope.read(deviceInfoProvider)->save(device));
  ASSERT_FALSE(done.failure) << done.failure->message().toStdString();
}

// Replaces the in-memory store installed by SetUp, so it has to be called after it. The factory
// captures its own copy of the keychain pointer because the store it builds receives only the raw
// one.
void DteFixture::keychainWithNoService() {
  keychain->noService();
  scope.overrideFactory(deviceKeyStoreProvider, [storage = keychain](Scope&) -> std::shared_ptr<DeviceKeyStore> {
    return std::make_shared<KeychainDeviceKeyStore>(storage.get());
  });
}

// The certificate and password are sealed for this organisation first, and only the sealed text
// goes into the emitter row, so the seal and the row must carry the same orgId.
void DteFixture::configureEmitter(const QString& orgId) {
  SigningMaterial material;
  material.pfxB64 = QString::fromStdString(taxsign_test::base64(taxsign_test::certificate().pfxModern));
  material.password = QString::fromStdString(taxsign_test::kPassword);
  auto sealed = settle(scope.read(signingMaterialVaultProvider)->seal(orgId, material));
  ASSERT_TRUE(sealed.value) << sealed.failure->message().toStdString();
  const QString enc = *sealed.value;
  auto done = settle(database().write({QStringLiteral("sii_emisor_config")}, [orgId, enc](db::SqliteConnection& c) {
    c.execute(QStringLiteral("INSERT OR REPLACE INTO sii_emisor_config (org_id, rut_emisor, razon_social, giro_emis, "
                             "acteco_code, dir_origen, cmna_origen, ciudad_origen, fono, email, cert_material_enc, "
                             "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              orgId, QString::fromStdString(taxsign_test::kRutEmisor), QStringLiteral("Almacén Morvia SpA"),
              QStringLiteral("Comercio minorista"), QStringLiteral("471100"), QStringLiteral("Av. Central 100"),
              QStringLiteral("Ñuñoa"), QStringLiteral("Santiago"), QStringLiteral(""), QStringLiteral(""), enc,
              qint64(0));
  }));
  ASSERT_FALSE(done.failure) << done.failure->detail().toStdString();
}

// Each CAF is built once per type and range and kept for the whole test process, so repeated
// requests for type 39, 1 to 100, return identical text.
QString DteFixture::cafB64(int dteCode, qint64 start, qint64 end) {
  static std::map<std::tuple<int, qint64, qint64>, QString> cache;
  auto& slot = cache[{dteCode, start, end}];
  // A key seen for the first time gets a default-constructed, empty string from the map, which
  // marks it as still to be built.
  if (slot.isEmpty()) {
    const auto caf = taxsign_test::makeCaf({.tipoDte = dteCode, .desde = static_cast<long>(start),
                                            .hasta = static_cast<long>(end)});
    slot = QString::fromStdString(taxsign_test::base64(caf.bytes));
  }
  return slot;
}

void DteFixture::addLease(const QString& id, int dteCode, qint64 start, qint64 end, qint64 next,
                          const QString& environment) {
  // A negative next means no folio is used yet: a lease from 1 to 100 then starts with next_num 1.
  // The CAF covers exactly the leased range.
  writeLease(id, dteCode, start, end, next < 0 ? start : next, environment, cafB64(dteCode, start, end));
}

// Lets the CAF's range differ from the lease's, for instance a lease of 1 to 50 under a CAF for 1
// to 20.
void DteFixture::addLeaseWithCaf(const QString& id, int dteCode, qint64 start, qint64 end, qint64 cafStart,
                                 qint64 cafEnd) {
  writeLease(id, dteCode, start, end, start, QStringLiteral("production"), cafB64(dteCode, cafStart, cafEnd));
}

DteContext DteFixture::context() { return DteContext::from(scope); }

void DteFixture::addSale(const QString& saleId, int lines) {
  auto done = settle(database().write({QStringLiteral("local_sales"), QStringLiteral("local_sale_items")},
                                      [saleId, lines](db::SqliteConnection& c) {
    const qint64 at = 1765713600000;
    c.execute(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, status, doc_type, created_at, "
                             "updated_at) VALUES (?, 'store-1', 'device-1', 'completed', 'boleta_afecta', ?, ?)"),
              saleId, at, at);
    for (int i = 0; i < lines; ++i) {
      // Every line carries the same amounts, and they agree: 3 x 99000 less 250 is 296750. The
      // index keeps ids distinct and makes created_at rise by one per line, so ordering by time
      // gives the insertion order.
      c.execute(QStringLiteral("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, "
                               "unit_price_cents, quantity, promo_discount_cents, line_total_cents, created_at) "
                               "VALUES (?, ?, ?, ?, ?, 99000, 3, 250, 296750, ?)"),
                saleId + QStringLiteral("-%1").arg(i), saleId, QStringLiteral("p-%1").arg(i),
                QStringLiteral("Producto ñandú %1").arg(i + 1), QStringLiteral("SKU-%1").arg(i),
                at + i);
    }
  }));
  ASSERT_FALSE(done.failure) << done.failure->detail().toStdString();
}

void DteFixture::writeLease(const QString& id, int dteCode, qint64 start, qint64 end, qint64 nextNum,
                            const QString& environment, const QString& caf) {
  auto done = settle(database().write({QStringLiteral("sii_folio_leases")}, [=](db::SqliteConnection& c) {
    // Leases are written with active 0, whatever their range or environment.
    c.execute(QStringLiteral("INSERT INTO sii_folio_leases (id, dte_code, lease_start, lease_end, next_num, caf_b64, "
                             "active, created_at, environment) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
              id, qint64(dteCode), start, end, nextNum, caf, qint64(0), environment);
  }));
  ASSERT_FALSE(done.failure) << done.failure->detail().toStdString();
}

// The handler keeps copies of its arguments because it runs later, when a request arrives. It
// echoes the requested document type and passes the CAF on as given, so the caller must supply one
// that fits; start 101 yields the lease id new-101.
void DteFixture::answerLeaseFolios(int start, int end, const std::string& caf) {
  server.onUnary<sii::LeaseFoliosRequest, sii::LeaseFoliosResponse>(
      "/sii.SiiService/LeaseFolios", [start, end, caf](const sii::LeaseFoliosRequest& r, const ReceivedCall&) {
        sii::LeaseFoliosResponse a;
        a.set_lease_id("new-" + std::to_string(start));
        a.set_dte_code(r.dte_code());
        a.set_lease_start(start);
        a.set_lease_end(end);
        a.set_caf_b64(caf);
        a.set_environment("development");
        return a;
      });
}

void SigningTerminalFixture::SetUp() {
  DteFixture::SetUp();
  signIn();
  enrol();
  configureEmitter();
}

}  // namespace morvia::test
