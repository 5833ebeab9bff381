/*
 * Declares the operations on cash sessions, cash movements and the sale-to-session link. Except
 * for the two watches, every operation is a pair of overloads: a member that returns a Future, and
 * a static core that takes an SqliteConnection and returns the plain result. Code that already
 * holds a connection can combine several cores on it; other code goes through the members, whose
 * only state is the database reference. The sync calls treat a session's opening, its closing and
 * each movement as separate steps, with their own pending lists and marks.
 */
#pragma once
// Cash sessions of the terminal's drawer, their movements in and out, the link of a
// sale to its session and the totals of a session.
#include "core/providers/stream.h"
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QDateTime>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QSet>

#include <optional>

namespace morvia::db {

// A forward declaration is enough because the class stores only a reference; code that calls into
// the database object needs its full header.
class AppDatabase;

// The amount paid in one payment method during a session.
// What closing a cash session writes; the difference is counted minus expected.
struct SessionClose {
  // Plain data with defaults: a field the caller leaves out goes on as an empty id, a null time,
  // no value or zero cents, so nothing here reports a forgotten one.
  QString sessionId{};
  QDateTime closedAt{};
  // Optional, so a close without a known cashier stays distinct from one whose id is an empty
  // text.
  std::optional<QString> closedByCashierId{};
  std::optional<QString> closedByCashierName{};
  std::optional<QString> closingNotes{};
  // Whole cents, never fractions. With 10450 counted and 10500 expected the difference is -50, a
  // shortage; a positive difference is a surplus.
  qint64 countedCashCents = 0;
  qint64 expectedCashCents = 0;
};

// One entry of the per-method list in CashSessionTotals; the code in method identifies it, while
// label is the text to display.
struct CashMethodTotal {
  QString method;
  QString label;  // the payment kind's label, or the method code when no kind matches
  qint64 amountCents = 0;
  bool isCashEquivalent = false;
  // Compares all four fields, so a changed label alone makes two entries unequal.
  friend bool operator==(const CashMethodTotal&, const CashMethodTotal&) = default;
};

// A session without movements or sales can be described by the defaults: all sums zero and no
// methods.
struct CashSessionTotals {
  qint64 inCents = 0;
  qint64 outCents = 0;
  qint64 saleCount = 0;
  qint64 salesTotalCents = 0;
  qint64 cashEquivalentCents = 0;
  // List equality depends on position, so the same methods in another order make two totals
  // unequal.
  QList<CashMethodTotal> methods;  // largest amount first
  friend bool operator==(const CashSessionTotals&, const CashSessionTotals&) = default;
};

// Every time written comes from the caller; no operation checks a session's state.
class CashSessionsDao {
 public:
  // Keeps a reference and takes no ownership: the database object must outlive this one.
  explicit CashSessionsDao(AppDatabase& db) : db_(db) {}

  [[nodiscard]] Future<qint64> open(const LocalShiftsCompanion& session);
  [[nodiscard]] Future<std::optional<LocalShift>> currentSession(const QString& deviceId);
  // A Stream instead of a Future, and without a static core of the same name, since watching needs
  // the database object and not just a connection.
  Stream<std::optional<LocalShift>> watchCurrentSession(const QString& deviceId);
  [[nodiscard]] Future<std::optional<LocalShift>> getById(const QString& sessionId);
  [[nodiscard]] Future<qint64> registerMovement(const LocalCashMovementsCompanion& movement);
  [[nodiscard]] Future<QList<LocalCashMovement>> movementsFor(const QString& sessionId);
  Stream<QList<LocalCashMovement>> watchMovementsFor(const QString& sessionId);
  [[nodiscard]] Future<qint64> closeSession(const SessionClose& close);
  [[nodiscard]] Future<qint64> attachSaleToSession(const QString& saleId, const std::optional<QString>& sessionId);
  [[nodiscard]] Future<CashSessionTotals> totalsFor(const QString& sessionId);
  [[nodiscard]] Future<QList<LocalShift>> recentClosed(const QString& deviceId);
  [[nodiscard]] Future<QList<LocalShift>> pendingOpen();
  [[nodiscard]] Future<QList<LocalShift>> pendingClose();
  [[nodiscard]] Future<QList<LocalCashMovement>> pendingMovements();
  [[nodiscard]] Future<QList<LocalCashMovement>> pendingMovementsFor(const QString& sessionId);
  // Only the opening takes a server id; the later marks for the close and for movements identify
  // their row by local id alone.
  [[nodiscard]] Future<qint64> markOpenSynced(const QString& sessionId, const QString& serverId, const QDateTime& syncedAt);
  [[nodiscard]] Future<qint64> markCloseSynced(const QString& sessionId, const QDateTime& syncedAt);
  [[nodiscard]] Future<qint64> markMovementSynced(const QString& movementId, const QDateTime& syncedAt);
  // A set drops repeated ids and has no order, so match the returned sessions by their id, not by
  // position.
  [[nodiscard]] Future<QList<LocalShift>> sessionsByIds(const QSet<QString>& sessionIds);

  // The three statements of totalsFor, as issued.
  static const QString& salesTotalsSql();
  static const QString& methodTotalsSql();
  static const QString& movementTotalsSql();

  // The connection as first argument is what separates these overloads from the members of the
  // same name.
  static qint64 open(SqliteConnection& c, const LocalShiftsCompanion& session);
  static std::optional<LocalShift> currentSession(SqliteConnection& c, const QString& deviceId);
  static std::optional<LocalShift> getById(SqliteConnection& c, const QString& sessionId);
  static qint64 registerMovement(SqliteConnection& c, const LocalCashMovementsCompanion& movement);
  static QList<LocalCashMovement> movementsFor(SqliteConnection& c, const QString& sessionId);
  static qint64 closeSession(SqliteConnection& c, const SessionClose& close);
  static qint64 attachSaleToSession(SqliteConnection& c, const QString& saleId,
                                    const std::optional<QString>& sessionId);
  static CashSessionTotals totalsFor(SqliteConnection& c, const QString& sessionId);
  static QList<LocalShift> recentClosed(SqliteConnection& c, const QString& deviceId);
  static QList<LocalShift> pendingOpen(SqliteConnection& c);
  static QList<LocalShift> pendingClose(SqliteConnection& c);
  static QList<LocalCashMovement> pendingMovements(SqliteConnection& c);
  static QList<LocalCashMovement> pendingMovementsFor(SqliteConnection& c, const QString& sessionId);
  static qint64 markOpenSynced(SqliteConnection& c, const QString& sessionId, const QString& serverId,
                               const QDateTime& syncedAt);
  static qint64 markCloseSynced(SqliteConnection& c, const QString& sessionId, const QDateTime& syncedAt);
  static qint64 markMovementSynced(SqliteConnection& c, const QString& movementId, const QDateTime& syncedAt);
  static QList<LocalShift> sessionsByIds(SqliteConnection& c, const QSet<QString>& sessionIds);

 private:
  // Not owned. A reference member also means that objects of this class can't be assigned to one
  // another.
  AppDatabase& db_;
};

}  // namespace morvia::db
