/*
 * Keeps cash sessions (rows of local_shifts), the cash movements made in them and their link to
 * sales, and adds up a session's figures. Static cores run the SQL on a given connection; members
 * of the same name queue them on the database worker, reads as they are and writes with the table
 * to publish after COMMIT. A session is current while closed_at is null, and closing it only
 * updates its row. Null sync stamps act as the upload queue: the pending lists select them, and
 * the mark methods fill them in once the upload is done.
 */
#include "database/daos/cash_sessions_dao.h"

#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

namespace morvia::db {

namespace {

// Each set names the one table a write here touches. It must match that table, since watched
// queries are run again only for the tables published.
const TableSet kShifts{QStringLiteral("local_shifts")};
const TableSet kMovements{QStringLiteral("local_cash_movements")};
const TableSet kSessionSales{QStringLiteral("local_sales")};

}  // namespace

// SUM over no rows is NULL, so COALESCE turns a session without completed sales into 0. Sales in
// another status are left out of both the count and the total.
const QString& CashSessionsDao::salesTotalsSql() {
  static const QString sql = QStringLiteral(
      "\n"
      "      SELECT COUNT(*) AS sale_count,\n"
      "             COALESCE(SUM(total_cents), 0) AS total_cents\n"
      "      FROM local_sales\n"
      "      WHERE shift_local_id = ? AND status = 'completed'\n");
  return sql;
}

// The LEFT JOIN keeps payments whose method has no row in payment_kinds: they show the bare method
// code as label and count as not cash. The join assumes at most one kind per code, since a second
// would count the same payment twice. Filtering on the sale's status keeps these sums on the same
// sales as salesTotalsSql().
const QString& CashSessionsDao::methodTotalsSql() {
  static const QString sql = QStringLiteral(
      "\n"
      "      SELECT lp.method                                   AS method,\n"
      "             COALESCE(pk.label, lp.method)               AS label,\n"
      "             COALESCE(pk.is_cash_equivalent, 0)          AS is_cash_equivalent,\n"
      "             COALESCE(SUM(lp.amount_cents), 0)           AS amount_cents\n"
      "      FROM local_payments lp\n"
      "      JOIN local_sales ls   ON ls.id = lp.sale_id\n"
      "      LEFT JOIN payment_kinds pk ON pk.code = lp.method\n"
      "      WHERE ls.shift_local_id = ? AND ls.status = 'completed'\n"
      "      GROUP BY lp.method, pk.label, pk.is_cash_equivalent\n"
      "      ORDER BY amount_cents DESC\n");
  return sql;
}

// A CASE without ELSE gives NULL, which SUM skips, so each column adds up its own kind. Movements
// in of 5000 and 2000 with one out of 3000 give 7000 and 3000; amounts going out are thus stored
// as positive numbers.
const QString& CashSessionsDao::movementTotalsSql() {
  static const QString sql = QStringLiteral(
      "\n"
      "      SELECT COALESCE(SUM(CASE WHEN kind = 'in'  THEN amount_cents END), 0) AS in_cents,\n"
      "             COALESCE(SUM(CASE WHEN kind = 'out' THEN amount_cents END), 0) AS out_cents\n"
      "      FROM local_cash_movements\n"
      "      WHERE shift_local_id = ?\n");
  return sql;
}

// ---------------------------------------------------------------- cores

qint64 CashSessionsDao::open(SqliteConnection& c, const LocalShiftsCompanion& session) {
  // The number returned is SQLite's rowid, not the text id by which the other methods find a
  // session. It has to be read on this connection before another insert replaces it.
  insertRow(c, tables::localShifts(), session);
  return c.lastInsertRowId();
}

// Should a device have several open sessions, the one opened last is taken.
std::optional<LocalShift> CashSessionsDao::currentSession(SqliteConnection& c, const QString& deviceId) {
  return selectFirst(c, tables::localShifts(),
                     QStringLiteral("SELECT * FROM local_shifts WHERE device_id = ? AND closed_at IS NULL "
                                    "ORDER BY opened_at DESC LIMIT 1"),
                     deviceId);
}

std::optional<LocalShift> CashSessionsDao::getById(SqliteConnection& c, const QString& sessionId) {
  return selectFirst(c, tables::localShifts(), QStringLiteral("SELECT * FROM local_shifts WHERE id = ?"), sessionId);
}

qint64 CashSessionsDao::registerMovement(SqliteConnection& c, const LocalCashMovementsCompanion& movement) {
  insertRow(c, tables::localCashMovements(), movement);
  return c.lastInsertRowId();
}

QList<LocalCashMovement> CashSessionsDao::movementsFor(SqliteConnection& c, const QString& sessionId) {
  return selectRows(
      c, tables::localCashMovements(),
      QStringLiteral("SELECT * FROM local_cash_movements WHERE shift_local_id = ? ORDER BY created_at ASC"),
      sessionId);
}

// The difference is counted minus expected, so a shortage is negative: 48000 counted against 50000
// expected stores -2000. The expected amount is taken from the caller as given, not worked out
// again from totalsFor(). Setting closed_at ends the session as the current one and, while
// close_synced_at is null, puts it in pendingClose().
qint64 CashSessionsDao::closeSession(SqliteConnection& c, const SessionClose& close) {
  const LocalShiftsCompanion changes{.closedByCashierId = close.closedByCashierId,
                                     .closedByCashierName = close.closedByCashierName,
                                     .countedCashCents = close.countedCashCents,
                                     .expectedCashCents = close.expectedCashCents,
                                     .differenceCents = close.countedCashCents - close.expectedCashCents,
                                     .closingNotes = close.closingNotes,
                                     .closedAt = close.closedAt};
  return updateRow(c, tables::localShifts(), changes, "id", SqlValue(close.sessionId));
}

// shift_local_id on the sale is what the totals select by, so a sale and its payments count
// towards a session only once it is set here.
qint64 CashSessionsDao::attachSaleToSession(SqliteConnection& c, const QString& saleId,
                                            const std::optional<QString>& sessionId) {
  return updateRow(c, tables::localSales(), LocalSalesCompanion{.shiftLocalId = sessionId}, "id", SqlValue(saleId));
}

// The sales total comes from the sales and the method amounts from their payments, two separate
// sums that are not compared here. Movements stay apart as well: neither they nor any opening
// amount are added to cashEquivalentCents, which covers payments alone.
CashSessionTotals CashSessionsDao::totalsFor(SqliteConnection& c, const QString& sessionId) {
  CashSessionTotals totals;
  {
    Statement st = c.prepare(salesTotalsSql());
    st.bind(1, sessionId);
    StatementRowReader row(st.handle());
    // An aggregate without GROUP BY yields one row even when nothing matches, so an unknown
    // session ends up with zeros.
    if (st.step()) {
      totals.saleCount = row.value("sale_count").integer();
      totals.salesTotalCents = row.value("total_cents").integer();
    }
  }
  {
    Statement st = c.prepare(methodTotalsSql());
    st.bind(1, sessionId);
    StatementRowReader row(st.handle());
    while (st.step()) {
      CashMethodTotal m;
      m.method = row.value("method").text();
      m.label = row.value("label").text();
      m.amountCents = row.value("amount_cents").integer();
      m.isCashEquivalent = row.value("is_cash_equivalent").integer() != 0;
      // With 30000 in a method flagged as cash and 20000 in one that is not, this adds up to
      // 30000, while both methods are listed.
      if (m.isCashEquivalent) totals.cashEquivalentCents += m.amountCents;
      totals.methods.push_back(std::move(m));
    }
  }
  {
    Statement st = c.prepare(movementTotalsSql());
    st.bind(1, sessionId);
    StatementRowReader row(st.handle());
    if (st.step()) {
      totals.inCents = row.value("in_cents").integer();
      totals.outCents = row.value("out_cents").integer();
    }
  }
  return totals;
}

QList<LocalShift> CashSessionsDao::recentClosed(SqliteConnection& c, const QString& deviceId) {
  return selectRows(c, tables::localShifts(),
                    QStringLiteral("SELECT * FROM local_shifts WHERE device_id = ? AND closed_at IS NOT NULL "
                                   "ORDER BY closed_at DESC LIMIT 20"),
                    deviceId);
}

// Covers every device, and sessions already closed as well, since their opening still has to be
// uploaded. Oldest first.
QList<LocalShift> CashSessionsDao::pendingOpen(SqliteConnection& c) {
  return selectRows(c, tables::localShifts(),
                    QStringLiteral("SELECT * FROM local_shifts WHERE open_synced_at IS NULL ORDER BY opened_at ASC"));
}

// A session opened and closed before any upload is in this list and in pendingOpen() at once;
// open_synced_at is not looked at here, so sending the opening first is up to the caller.
QList<LocalShift> CashSessionsDao::pendingClose(SqliteConnection& c) {
  return selectRows(c, tables::localShifts(),
                    QStringLiteral("SELECT * FROM local_shifts WHERE closed_at IS NOT NULL AND close_synced_at IS NULL "
                                   "ORDER BY closed_at ASC"));
}

// Takes the movements of all sessions, whether or not the session's own opening has been uploaded;
// pendingMovementsFor() narrows it to one.
QList<LocalCashMovement> CashSessionsDao::pendingMovements(SqliteConnection& c) {
  return selectRows(
      c, tables::localCashMovements(),
      QStringLiteral("SELECT * FROM local_cash_movements WHERE synced_at IS NULL ORDER BY created_at ASC"));
}

QList<LocalCashMovement> CashSessionsDao::pendingMovementsFor(SqliteConnection& c, const QString& sessionId) {
  return selectRows(c, tables::localCashMovements(),
                    QStringLiteral("SELECT * FROM local_cash_movements WHERE shift_local_id = ? AND synced_at IS NULL "
                                   "ORDER BY created_at ASC"),
                    sessionId);
}

// The server's id and the stamp go into one update, so a session that leaves pendingOpen() this
// way has its server id stored with it.
qint64 CashSessionsDao::markOpenSynced(SqliteConnection& c, const QString& sessionId, const QString& serverId,
                                       const QDateTime& syncedAt) {
  return updateRow(c, tables::localShifts(), LocalShiftsCompanion{.serverId = serverId, .openSyncedAt = syncedAt},
                   "id", SqlValue(sessionId));
}

// Only the stamp is written, which takes the session out of pendingClose(); the closing figures
// stay as they are.
qint64 CashSessionsDao::markCloseSynced(SqliteConnection& c, const QString& sessionId, const QDateTime& syncedAt) {
  return updateRow(c, tables::localShifts(), LocalShiftsCompanion{.closeSyncedAt = syncedAt}, "id",
                   SqlValue(sessionId));
}

qint64 CashSessionsDao::markMovementSynced(SqliteConnection& c, const QString& movementId,
                                           const QDateTime& syncedAt) {
  return updateRow(c, tables::localCashMovements(), LocalCashMovementsCompanion{.syncedAt = syncedAt}, "id",
                   SqlValue(movementId));
}

// Ids without a row are simply absent from the result, and the order follows the opening time
// rather than the set, so callers should match by id and not by position.
QList<LocalShift> CashSessionsDao::sessionsByIds(SqliteConnection& c, const QSet<QString>& sessionIds) {
  if (sessionIds.isEmpty()) return {};
  const QStringList ids(sessionIds.begin(), sessionIds.end());
  return selectRowsIn(c, tables::localShifts(),
                      QStringLiteral("SELECT * FROM local_shifts WHERE id") + QLatin1String(inIdList) +
                          QStringLiteral(" ORDER BY opened_at ASC"),
                      ids);
}

// ---------------------------------------------------------------- asynchronous faces

Future<qint64> CashSessionsDao::open(const LocalShiftsCompanion& session) {
  // The job runs later on the worker, so it captures copies: references to the caller's arguments
  // could be gone by then. Publishing local_shifts is what makes watchCurrentSession() deliver the
  // new session.
  return db_.write(kShifts, [=](SqliteConnection& c) { return CashSessionsDao::open(c, session); });
}

Future<std::optional<LocalShift>> CashSessionsDao::currentSession(const QString& deviceId) {
  return db_.read([=](SqliteConnection& c) { return CashSessionsDao::currentSession(c, deviceId); });
}

// Runs again after every committed write to local_shifts, including sync stamps and other devices'
// sessions, so the same session may be delivered again unchanged. Nothing is delivered as an empty
// optional once the session is closed and no other is open.
Stream<std::optional<LocalShift>> CashSessionsDao::watchCurrentSession(const QString& deviceId) {
  return db_.watch<std::optional<LocalShift>>(
      kShifts, [deviceId](SqliteConnection& c) { return CashSessionsDao::currentSession(c, deviceId); });
}

Future<std::optional<LocalShift>> CashSessionsDao::getById(const QString& sessionId) {
  return db_.read([=](SqliteConnection& c) { return CashSessionsDao::getById(c, sessionId); });
}

Future<qint64> CashSessionsDao::registerMovement(const LocalCashMovementsCompanion& movement) {
  return db_.write(kMovements, [=](SqliteConnection& c) { return CashSessionsDao::registerMovement(c, movement); });
}

Future<QList<LocalCashMovement>> CashSessionsDao::movementsFor(const QString& sessionId) {
  return db_.read([=](SqliteConnection& c) { return CashSessionsDao::movementsFor(c, sessionId); });
}

// A movement in any session triggers a new result, as watching goes by table and not by row.
Stream<QList<LocalCashMovement>> CashSessionsDao::watchMovementsFor(const QString& sessionId) {
  return db_.watch<QList<LocalCashMovement>>(
      kMovements, [sessionId](SqliteConnection& c) { return CashSessionsDao::movementsFor(c, sessionId); });
}

Future<qint64> CashSessionsDao::closeSession(const SessionClose& close) {
  return db_.write(kShifts, [=](SqliteConnection& c) { return CashSessionsDao::closeSession(c, close); });
}

Future<qint64> CashSessionsDao::attachSaleToSession(const QString& saleId, const std::optional<QString>& sessionId) {
  // Only local_sales is published, as the session's row does not change; watchers of the current
  // session are not woken by an attached sale.
  return db_.write(kSessionSales,
                   [=](SqliteConnection& c) { return CashSessionsDao::attachSaleToSession(c, saleId, sessionId); });
}

Future<CashSessionTotals> CashSessionsDao::totalsFor(const QString& sessionId) {
  // All three sums are taken in one job on the worker, so no other job's write can fall between
  // them.
  return db_.read([=](SqliteConnection& c) { return CashSessionsDao::totalsFor(c, sessionId); });
}

Future<QList<LocalShift>> CashSessionsDao::recentClosed(const QString& deviceId) {
  return db_.read([=](SqliteConnection& c) { return CashSessionsDao::recentClosed(c, deviceId); });
}

Future<QList<LocalShift>> CashSessionsDao::pendingOpen() {
  return db_.read([](SqliteConnection& c) { return CashSessionsDao::pendingOpen(c); });
}

Future<QList<LocalShift>> CashSessionsDao::pendingClose() {
  return db_.read([](SqliteConnection& c) { return CashSessionsDao::pendingClose(c); });
}

Future<QList<LocalCashMovement>> CashSessionsDao::pendingMovements() {
  return db_.read([](SqliteConnection& c) { return CashSessionsDao::pendingMovements(c); });
}

Future<QList<LocalCashMovement>> CashSessionsDao::pendingMovementsFor(const QString& sessionId) {
  return db_.read([=](SqliteConnection& c) { return CashSessionsDao::pendingMovementsFor(c, sessionId); });
}

Future<qint64> CashSessionsDao::markOpenSynced(const QString& sessionId, const QString& serverId,
                                                const QDateTime& syncedAt) {
  return db_.write(kShifts,
                   [=](SqliteConnection& c) { return CashSessionsDao::markOpenSynced(c, sessionId, serverId, syncedAt); });
}

Future<qint64> CashSessionsDao::markCloseSynced(const QString& sessionId, const QDateTime& syncedAt) {
  return db_.write(kShifts, [=](SqliteConnection& c) { return CashSessionsDao::markCloseSynced(c, sessionId, syncedAt); });
}

Future<qint64> CashSessionsDao::markMovementSynced(const QString& movementId, const QDateTime& syncedAt) {
  return db_.write(kMovements,
                   [=](SqliteConnection& c) { return CashSessionsDao::markMovementSynced(c, movementId, syncedAt); });
}

Future<QList<LocalShift>> CashSessionsDao::sessionsByIds(const QSet<QString>& sessionIds) {
  // Answered without a worker job, as an empty set can match nothing.
  if (sessionIds.isEmpty()) return readyFuture(QList<LocalShift>{});
  return db_.read([=](SqliteConnection& c) { return CashSessionsDao::sessionsByIds(c, sessionIds); });
}

}  // namespace morvia::db
