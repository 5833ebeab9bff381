/*
 * Gives the push tests a scope whose database, channels, clock, connectivity and tax-document
 * outbox are under the test's control. SetUp points the support folder at the temporary directory
 * and binds the scope, and TearDown undoes both. The doubles and the server handlers write to one
 * shared journal, which is how a test sees the order of work across threads. The remaining helpers
 * put rows into the database and read single values back through the same database object the
 * services use.
 */
#include "sync_push_fixture.h"

#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_providers.h"
#include "core/providers/core_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/session/session_local_datasource.h"
#include "database/app_database.h"
#include "database/database_providers.h"
#include "platform/future.h"
#include "platform/ready_future.h"

#include <QtCore/QTimeZone>

namespace morvia::test {

// A failure set by failChecks() wins over a remembered answer. With neither, the check is left
// open until the test settles it.
Future<ConnectivityResult> DrivenConnectivityMonitor::checkConnectivity() {
  ++checks;
  if (failing_) return failedFuture<ConnectivityResult>(Failure(QStringLiteral("sin respuesta")));
  if (answer_) return readyFuture(*answer_);
  auto promise = std::make_shared<QPromise<ConnectivityResult>>();
  promise->start();
  // The list keeps the promise alive: a QPromise destroyed before it finishes cancels its future.
  waiting_.append(promise);
  return promise->future();
}

void DrivenConnectivityMonitor::answerChecks(const ConnectivityResult& result) {
  answer_ = result;
  // The list is emptied before any promise completes, so a continuation that asks for another
  // check cannot change the list being walked. Such a check finds the answer already stored above.
  for (const auto& promise : std::exchange(waiting_, {})) {
    promise->addResult(result);
    promise->finish();
  }
}

void DrivenConnectivityMonitor::failChecks() {
  // Nothing here resets the flag, so later checks fail too, even after answerChecks().
  failing_ = true;
  for (const auto& promise : std::exchange(waiting_, {})) {
    promise->setException(std::make_exception_ptr(Failure(QStringLiteral("sin respuesta"))));
    promise->finish();
  }
}

// The call is counted and noted before the failure is chosen, so a failed signing still shows in
// the journal. The journal may be null, and then only the counter moves.
Future<void> RecordingDteOutbox::signPending() {
  ++signRuns;
  if (journal) journal->add(QStringLiteral("sign"));
  if (failSigning) return failedFuture<void>(Failure(QStringLiteral("firma no disponible")));
  return readyFuture();
}

Future<void> RecordingDteOutbox::reportPending() {
  ++reportRuns;
  if (journal) journal->add(QStringLiteral("report"));
  return readyFuture();
}

Future<bool> RecordingDteOutbox::hasUnreported() { return readyFuture(unreported); }

void SyncPushTest::SetUp() {
  setSupportDirectoryForTesting(dir.filePath(QStringLiteral("support")));
  dte->journal = &journal;
  bindScope(scope);
}

// Takes the scope as an argument so that a second one can be bound to the same file, preferences
// and server.
void SyncPushTest::bindScope(Scope& target) {
  // The lambda captures this copy of the shared pointer and not the fixture, so the preferences
  // live as long as the datasource that reads them.
  auto preferences = prefs;
  target.overrideValue(sessionLocalDatasourceProvider,
                       std::make_shared<SessionLocalDatasource>([preferences] { return preferences.get(); }));
  target.overrideValue<platform::PreferencesService>(preferencesServiceProvider, prefs);
  target.overrideValue(db::databasePathProvider,
                       std::make_shared<QString>(dir.filePath(QStringLiteral("pelmar_db.sqlite"))));
  target.overrideValue<Clock>(clockProvider, clock);
  target.overrideValue(grpcChannelProvider, server.channel());
  target.overrideValue(syncChannelProvider, server.channel());
  target.overrideValue<ConnectivityMonitor>(connectivityMonitorProvider, monitor);
  target.overrideValue<DteOutboxService>(dteOutboxServiceProvider, dte);
}

// The scope goes first, so its services are gone before the queued events are run and the log is
// drained. The support folder is reset only after that.
void SyncPushTest::TearDown() {
  scope.dispose();
  flushEvents();
  AppLogger::drain();
  setSupportDirectoryForTesting(QString());
}

db::AppDatabase& SyncPushTest::database() { return *scope.read(db::appDatabaseProvider); }

void SyncPushTest::exec(const QString& sql) {
  // The listed tables are the ones the tests change through this helper. The statement is copied
  // into the lambda, so it does not depend on the caller's string.
  const auto failure = failureOf(database().write(
      {QStringLiteral("local_sales"), QStringLiteral("local_sale_items"), QStringLiteral("local_payments"),
       QStringLiteral("local_shifts"), QStringLiteral("local_cash_movements")},
      [sql](db::SqliteConnection& c) { c.exec(sql); }));
  // A fatal assertion returns from this helper only; the calling test goes on and is marked as
  // failed.
  ASSERT_FALSE(failure) << failure->detail().toStdString();
}

QString SyncPushTest::queryOne(const QString& sql) {
  return await(database().read([sql](db::SqliteConnection& c) {
    db::Statement st = c.prepare(sql);
    if (!st.step()) return QStringLiteral("NO ROW");
    return st.isNull(0) ? QStringLiteral("NULL") : st.text(0);
  }));
}

qint64 SyncPushTest::at(int hour, int minute, int second) {
  // Uses the machine's local time, as the fake clock does, so at(10, 1) is 59 minutes before the
  // clock's starting 11:00.
  return QDateTime(QDate(2026, 3, 5), QTime(hour, minute, second)).toSecsSinceEpoch();
}

// The amounts agree with each other: 100000 net plus 19000 tax is 119000, which is also the single
// line's total and the cash payment. Keep `minute` within 0 to 59, since QTime is invalid beyond
// that.
void SyncPushTest::addSale(const QString& id, int minute, const QString& status, const QString& syncStatus) {
  // arg() fills the lowest marker left, at each place it occurs, so the time goes into sold_at,
  // created_at and updated_at at once. The order of the arg() calls therefore matters.
  exec(QStringLiteral("INSERT INTO local_sales (id, store_id, device_id, status, total_cents, total_net_cents, "
                      "tax_cents, sold_at, sync_status, created_at, updated_at) VALUES ('%1', 'store-1', 'dev-1', "
                      "'%2', 119000, 100000, 19000, %3, '%4', %3, %3)")
           .arg(id, status)
           .arg(at(10, minute))
           .arg(syncStatus));
  // The line's id derives from the sale's, as in "s1-i1", so several sales can be added without a
  // clash.
  exec(QStringLiteral("INSERT INTO local_sale_items (id, sale_id, product_id, product_name, product_sku, "
                      "unit_price_cents, quantity, line_total_cents, created_at) VALUES ('%1-i1', '%1', 'p-1', "
                      "'Pan', 'SKU1', 119000, 1, 119000, %2)")
           .arg(id)
           .arg(at(10, minute)));
  exec(QStringLiteral("INSERT INTO local_payments (id, sale_id, method, amount_cents, created_at) "
                      "VALUES ('%1-p1', '%1', 'cash', 119000, %2)")
           .arg(id)
           .arg(at(10, minute)));
}

}  // namespace morvia::test
