#include "cash_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/core_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "platform/ready_future.h"

namespace morvia::test {

QFuture<void> RecordingCashSync::syncPending() {
  ++runs;
  return readyFuture();
}

void CashFixture::SetUp() {
  setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
  auto preferences = prefs;
  scope.overrideValue(sessionLocalDatasourceProvider,
                      std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
  scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, prefs);
  scope.overrideValue(db::databasePathProvider,
                      std::make_shared<QString>(dir.filePath(QStringLiteral("pelmar_db.sqlite"))));
  scope.overrideValue<Clock>(clockProvider, clock);
  scope.overrideValue<CashSessionSyncService>(cashSessionSyncServiceProvider, sync);
}

void CashFixture::TearDown() {
  scope.dispose();
  flushEvents();
  AppLogger::drain();
  setSupportDirectoryForTesting(QString());
}

db::AppDatabase& CashFixture::database() { return *scope.read(db::appDatabaseProvider); }

void CashFixture::exec(const QString& sql) {
  const auto failure = failureOf(database().write({QStringLiteral("local_sales"), QStringLiteral("local_payments")},
                                                  [sql](db::SqliteConnection& c) { c.exec(sql); }));
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

QString CashFixture::queryOne(const QString& sql) {
  return await(database().read([sql](db::SqliteConnection& c) {
    db::Statement st = c.prepare(sql);
    if (!st.step()) return QStringLiteral("NO ROW");
    return st.isNull(0) ? QStringLiteral("NULL") : st.text(0);
  }));
}

void CashFixture::enrol(const QString& deviceId, const QString& storeId) {
  DeviceInfoEntity device;
  device.id = deviceId;
  device.storeId = storeId;
  device.storeName = QStringLiteral("Almacén Centro");
  device.name = QStringLiteral("Caja 1");
  device.certFingerprint = QStringLiteral("fp");
  device.createdAt = QStringLiteral("2026-01-01T00:00:00Z");
  const auto failure = failureOf(scope.read(deviceInfoProvider)->save(device));
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

void CashFixture::signIn(const QString& userId, const QString& name) {
  AuthSession session;
  session.orgId = QStringLiteral("org-1");
  session.sessionToken = QStringLiteral("tok");
  session.userId = userId;
  session.name = name;
  scope.read(sessionProvider)->save(session);
}

void CashFixture::addSale(const QString& id, const QString& sessionId, qint64 totalCents, const QStringList& payments,
                          const QString& status, const QString& deviceId) {
  exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, shift_local_id, status, total_cents, "
                      "created_at, updated_at) VALUES ('%1', 'store-1', '%2', %3, '%4', %5, 0, 0)")
           .arg(id, deviceId, sessionId.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + sessionId + QLatin1Char('\''),
                status)
           .arg(totalCents));
  int n = 0;
  for (const auto& payment : payments) {
    const auto parts = payment.split(QLatin1Char(':'));
    exec(QStringLiteral("INSERT INTO local_payments (id, sale_id, method, amount_cents, created_at) "
                        "VALUES ('%1-p%2', '%1', '%3', %4, 0)")
             .arg(id)
             .arg(n++)
             .arg(parts[0], parts[1]));
  }
}

void CashFixture::addPaymentKind(const QString& code, const QString& label, bool cashEquivalent) {
  exec(QStringLiteral("INSERT OR REPLACE INTO payment_kinds (code, label, is_cash_equivalent) VALUES ('%1', '%2', %3)")
           .arg(code, label)
           .arg(cashEquivalent ? 1 : 0));
}

}  // namespace morvia::test
