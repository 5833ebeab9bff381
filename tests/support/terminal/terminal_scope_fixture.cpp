/*
 * Gives each test a scope whose preference, session, database path and clock providers are
 * replaced, and helpers that reach the database and the session through that scope. The
 * replacements have to be in place before a provider is read, so a suite with its own SetUp calls
 * this one first. The database helpers wait for their futures, so a statement has finished when
 * they return.
 */
#include "terminal_scope_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/core_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/session/session_local_datasource.h"
#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"

namespace morvia::test {

void TerminalScopeFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
  // The lambda captures this copy instead of the fixture, so the data source keeps the preferences
  // alive by itself.
  auto preferences = prefs;
  scope.overrideValue(sessionLocalDatasourceProvider,
                      std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
  scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, prefs);
  scope.overrideValue(db::databasePathProvider,
                      std::make_shared<QString>(dir.filePath(QStringLiteral("pelmar_db.sqlite"))));
  scope.overrideValue<Clock>(clockProvider, clock);
}

void TerminalScopeFixture::TearDown() {
  // The scope goes first, then the events its disposal posted are run, and the log is drained
  // while the support directory still points into the temporary folder.
  scope.dispose();
  flushEvents();
  AppLogger::drain();
  setSupportDirectoryForTesting(QString());
}

db::AppDatabase& TerminalScopeFixture::database() { return *scope.read(db::appDatabaseProvider); }

void TerminalScopeFixture::execOn(const QSet<QString>& tables, const QString& sql) {
  const auto failure = failureOf(database().write(tables, [sql](db::SqliteConnection& c) { c.exec(sql); }));
  // A failed ASSERT leaves only this function; the calling test carries on with its next line.
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

QString TerminalScopeFixture::queryOne(const QString& sql) {
  return await(database().read([sql](db::SqliteConnection& c) {
    db::Statement st = c.prepare(sql);
    if (!st.step()) return QStringLiteral("NO ROW");
    return st.isNull(0) ? QStringLiteral("NULL") : st.text(0);
  }));
}

// Only the two ids vary between callers; the other values are fixed.
void TerminalScopeFixture::enrolTerminal(const QString& deviceId, const QString& storeId) {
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

void TerminalScopeFixture::signInUser(const QString& orgId, const QString& userId, const QString& name) {
  AuthSession session;
  session.orgId = orgId;
  session.sessionToken = QStringLiteral("tok");
  session.userId = userId;
  session.name = name;
  scope.read(sessionProvider)->save(session);
}

}  // namespace morvia::test
