/*
 * Wires a scope for each auth test by overriding its providers with the fixture's own server,
 * files and fakes, and turns asynchronous database work into calls a test can make in line. SQL
 * goes through the scope's database and blocks in `settle` until it ends. The overrides are set
 * before a derived fixture reads from the scope, and the scope is disposed before the support
 * directory is put back.
 */
#include "auth_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_providers.h"
#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/database_providers.h"
#include "core/session/session_local_datasource.h"
#include "core/providers/preferences_provider.h"
#include "core/security/secure_storage_provider.h"
#include "core/session/session_provider.h"
#include "features/device/data/services/device_fingerprint_service.h"

namespace morvia::test {

// The run is recorded before the callback, which therefore finds itself last in `runs`. The
// returned future is already finished.
Future<void> RecordingSyncRunner::runEntity(const QString& entity, const QString& orgId) {
  runs.push_back({entity, orgId});
  if (onRun) onRun(runs.back());
  return readyFuture();
}

void AuthFixture::SetUp() {
  setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
  scope.overrideValue(grpcChannelProvider, server.channel());
  // A local copy lets the lambda share ownership of the store instead of capturing the fixture.
  auto preferences = prefs;
  scope.overrideValue(sessionLocalDatasourceProvider,
                      std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
  scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, prefs);
  scope.overrideValue(db::databasePathProvider, std::make_shared<QString>(dir.filePath(QStringLiteral("pelmar_db.sqlite"))));
  scope.overrideValue<platform::DeviceInfoService>(deviceInfoServiceProvider, deviceInfo);
  scope.overrideValue<EntitySyncRunner>(entitySyncRunnerProvider, syncRunner);
  scope.overrideValue<platform::SecureStorageService>(secureStorageServiceProvider, keychain);
}

void AuthFixture::TearDown() {
  scope.dispose();
  flushEvents();
  AppLogger::drain();
  setSupportDirectoryForTesting(QString());
}

db::AppDatabase& AuthFixture::database() { return *scope.read(db::appDatabaseProvider); }

void AuthFixture::exec(const QString& sql) {
  // The SQL is captured by value because the closure runs on the database worker.
  auto done = settle(database().write({}, [sql](db::SqliteConnection& c) { c.exec(sql); }));
  // The message is evaluated only on failure, when the optional holds one. ASSERT leaves this
  // helper only; the calling test goes on.
  ASSERT_FALSE(done.failure) << done.failure->detail().toStdString();
}

QString AuthFixture::queryOne(const QString& sql) {
  auto done = settle(database().read([sql](db::SqliteConnection& c) {
    db::Statement st = c.prepare(sql);
    // Keeps a missing row apart from a null cell; a failed query gives an empty string.
    if (!st.step()) return QStringLiteral("NO ROW");
    return st.isNull(0) ? QStringLiteral("NULL") : st.text(0);
  }));
  EXPECT_FALSE(done.failure) << done.failure->detail().toStdString();
  return done.value.value_or(QString());
}

qint64 AuthFixture::count(const QString& table) {
  // Text that is no number converts to 0, so a failed query also counts as 0, beside its reported
  // failure.
  return queryOne(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong();
}

void AuthFixture::storeSession(const QString& orgId, const QStringList& storeIds) {
  AuthSession session;
  session.orgId = orgId;
  session.sessionToken = QStringLiteral("token-") + orgId;
  session.userId = QStringLiteral("user-1");
  session.name = QStringLiteral("Ana");
  session.storeIds = storeIds;
  scope.read(sessionProvider)->save(session);
}

}  // namespace morvia::test
