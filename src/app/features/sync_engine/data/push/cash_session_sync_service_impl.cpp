/*
 * Uploads locally stored cash sessions to the server and marks in the database what was sent. A
 * pass reads the sessions with unsent work, then walks them one at a time through opening,
 * movements and closing, each step a future whose continuation starts the next. The server call
 * comes first and the local mark second, so work whose call failed in an ordinary way stays
 * pending for a later pass. The running flag and the queued promise are shared by all calls
 * without a lock, so calls must come from the thread the continuations run on.
 */
#include "features/sync_engine/data/push/cash_session_sync_service_impl.h"

#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/daos/cash_sessions_dao.h"
#include "features/cash/data/shift_grpc_datasource.h"
#include "features/cash/domain/cash_session_exceptions.h"

#include <QtCore/QDebug>
#include <QtCore/QSet>

namespace morvia {

namespace {

// Joined with the session's own id where a server id would be stored: session "a1" gets
// "conflict-a1".
const QString kCashSessionConflictPrefix = QStringLiteral("conflict-");

void cashSyncLog(const QString& line) { qDebug().noquote() << QStringLiteral("[CashSync] ") + line; }

// The sessions with an unsent opening, closing or movement, oldest opening first.
QList<db::LocalShift> sessionsToVisit(db::SqliteConnection& c) {
  // A set, since one session can turn up in several queries: with an unsent opening and three
  // unsent movements its id comes four times, yet it is visited once. The set has no order, so the
  // order of the visits is the one sessionsByIds gives.
  QSet<QString> ids;
  for (const auto& session : db::CashSessionsDao::pendingOpen(c)) ids.insert(session.id);
  for (const auto& session : db::CashSessionsDao::pendingClose(c)) ids.insert(session.id);
  for (const auto& movement : db::CashSessionsDao::pendingMovements(c)) ids.insert(movement.shiftLocalId);
  if (ids.isEmpty()) return {};
  return db::CashSessionsDao::sessionsByIds(c, ids);
}

}  // namespace

CashSessionSyncServiceImpl::CashSessionSyncServiceImpl(std::shared_ptr<db::AppDatabase> database,
                                                       std::shared_ptr<ShiftGrpcDatasource> shifts,
                                                       std::shared_ptr<Clock> clock)
    : database_(std::move(database)), shifts_(std::move(shifts)), clock_(std::move(clock)) {}

// With no pass running it starts one and returns that pass's future. During a pass, the first call
// creates the queued promise and later ones get the same future: three calls meanwhile lead to one
// more pass, and all three finish with it.
Future<void> CashSessionSyncServiceImpl::syncPending() {
  if (!running_) return startPass();
  if (!queued_) {
    queued_ = std::make_shared<QPromise<void>>();
    queued_->start();
  }
  return queued_->future();
}

Future<void> CashSessionSyncServiceImpl::startPass() {
  running_ = true;
  // Runs after success and failure alike, so a failed pass neither blocks later ones nor loses the
  // queued one. The promise is taken out of `queued_` before the new pass starts: a call made
  // during that pass then finds the field empty and queues another, instead of joining a pass that
  // may have read its sessions already.
  auto ended = [this] {
    running_ = false;
    if (auto next = std::exchange(queued_, nullptr)) {
      onUi(
          startPass(), this, [next] { next->finish(); },
          [next](const Failure& failure) {
            next->setException(std::make_exception_ptr(failure));
            next->finish();
          });
    }
  };
  return thenOnUi(
      attempt([this] { return runPass(); }), this, ended,
      [ended](const Failure& failure) {
        ended();
        // Rethrown after the clean-up so that whoever waits for this pass gets its failure, not
        // that of the queued one.
        throw failure;
      });
}

Future<void> CashSessionSyncServiceImpl::runPass() {
  // The list is a snapshot: a session opened or closed after this read is left to the next pass.
  return thenOnUi(database_->read([](db::SqliteConnection& c) { return sessionsToVisit(c); }), this,
                  [this](QList<db::LocalShift> sessions) {
                    return syncFrom(std::make_shared<QList<db::LocalShift>>(std::move(sessions)), 0);
                  });
}

// Handles one session and calls itself for the next index once that is done. The shared list lives
// as long as a continuation holds it. On false the remaining sessions are not tried: if the second
// of three fails to open, the third is not visited in this pass.
Future<void> CashSessionSyncServiceImpl::syncFrom(std::shared_ptr<QList<db::LocalShift>> sessions, int index) {
  if (index >= sessions->size()) return readyFuture();
  return thenOnUi(syncSession(sessions->at(index)), this, [this, sessions, index](bool goOn) -> Future<void> {
    if (!goOn) return readyFuture();
    return syncFrom(sessions, index + 1);
  });
}

// An opening already marked goes straight on to movements and closing. Otherwise the opening is
// sent first and its outcome decides: sent goes on with this session, conflict skips to the next
// one, failed ends the pass.
Future<bool> CashSessionSyncServiceImpl::syncSession(const db::LocalShift& session) {
  if (session.openSyncedAt) return syncAfterOpening(session);
  const QString id = session.id;
  ShiftGrpcDatasource::OpenShift open;
  open.deviceId = session.deviceId;
  open.localId = id;
  open.notes = session.openingNotes.value_or(QString());
  open.openedAt = session.openedAt;
  open.openingCashCents = session.openingCashCents;
  QFuture<OpeningOutcome> opened = thenOnUi(
      attempt([this, open] { return shifts_->openShift(open); }), this,
      [this, id](QString serverId) {
        return thenOnUi(database_->cashSessionsDao().markOpenSynced(id, serverId, clock_->now()), this,
                        [](qint64) { return OpeningOutcome::sent; });
      },
      [this, id](const Failure& failure) -> Future<OpeningOutcome> {
        if (failure.is<CashSessionConflictException>()) {
          cashSyncLog(QStringLiteral("apertura ") + id +
                      QStringLiteral(": el servidor ya tiene una caja abierta para este terminal que no es esta. "
                                     "Queda solo local."));
          // Marking the refused opening as sent keeps it from being offered again on each pass.
          return thenOnUi(
              database_->cashSessionsDao().markOpenSynced(id, kCashSessionConflictPrefix + id, clock_->now()), this,
              [](qint64) { return OpeningOutcome::conflict; });
        }
        cashSyncLog(QStringLiteral("apertura ") + id + QStringLiteral(" falló, queda pendiente: ") + failure.message());
        return readyFuture(OpeningOutcome::failed);
      });
  return thenOnUi(std::move(opened), this, [this, session](OpeningOutcome outcome) -> Future<bool> {
    switch (outcome) {
      case OpeningOutcome::failed:
        return readyFuture(false);
      case OpeningOutcome::conflict:
        // Its movements and closing wait for a later pass.
        return readyFuture(true);
      case OpeningOutcome::sent:
        break;
    }
    return syncAfterOpening(session);
  });
}

// Movements are read here rather than at the start of the pass, so those recorded meanwhile go
// too. The closing is sent only after the last movement has been tried.
Future<bool> CashSessionSyncServiceImpl::syncAfterOpening(const db::LocalShift& session) {
  return thenOnUi(database_->cashSessionsDao().pendingMovementsFor(session.id), this,
                  [this, session](QList<db::LocalCashMovement> movements) {
                    auto list = std::make_shared<QList<db::LocalCashMovement>>(std::move(movements));
                    return thenOnUi(syncMovementsFrom(list, 0), this, [this, session] { return syncClose(session); });
                  });
}

// Sends the movements strictly one after another. A failed one is logged and stays pending, and
// the chain goes on: it holds back neither the next movements nor the closing.
Future<void> CashSessionSyncServiceImpl::syncMovementsFrom(std::shared_ptr<QList<db::LocalCashMovement>> movements,
                                                            int index) {
  if (index >= movements->size()) return readyFuture();
  const db::LocalCashMovement& movement = movements->at(index);
  const QString id = movement.id;
  ShiftGrpcDatasource::CashMovement args;
  args.amountCents = movement.amountCents;
  args.createdAt = movement.createdAt;
  args.kind = movement.kind;
  args.localId = id;
  args.notes = movement.notes.value_or(QString());
  args.reason = movement.reason;
  args.shiftLocalId = movement.shiftLocalId;
  QFuture<void> sent = thenOnUi(
      attempt([this, args] { return shifts_->registerMovement(args); }), this,
      [this, id] {
        return thenOnUi(database_->cashSessionsDao().markMovementSynced(id, clock_->now()), this, [](qint64) {});
      },
      [this, id](const Failure& failure) -> Future<void> {
        // The server will never take these: marked sent so they stop coming back.
        const bool notSynced = failure.is<CashSessionNotSyncedException>();
        if (notSynced || failure.is<CashSessionNotFoundException>()) {
          if (notSynced) cashSyncLog(QStringLiteral("movimiento ") + id + QStringLiteral(": la sesión no está en el servidor"));
          return thenOnUi(database_->cashSessionsDao().markMovementSynced(id, clock_->now()), this, [](qint64) {});
        }
        cashSyncLog(QStringLiteral("movimiento ") + id + QStringLiteral(" falló, queda pendiente: ") + failure.message());
        return readyFuture();
      });
  return thenOnUi(std::move(sent), this, [this, movements, index] { return syncMovementsFrom(movements, index + 1); });
}

Future<bool> CashSessionSyncServiceImpl::syncClose(const db::LocalShift& session) {
  // Nothing to send when the session was still open in the snapshot or its closing has already
  // gone; true lets the pass move on.
  if (!session.closedAt || session.closeSyncedAt) return readyFuture(true);
  const QString id = session.id;
  ShiftGrpcDatasource::CloseShift close;
  close.closedAt = *session.closedAt;
  // Amounts missing locally are sent as 0 cents, and missing notes as empty text.
  close.closingCashCents = session.countedCashCents.value_or(0);
  close.expectedCashCents = session.expectedCashCents.value_or(0);
  close.differenceCents = session.differenceCents.value_or(0);
  close.localId = id;
  close.notes = session.closingNotes.value_or(QString());
  return thenOnUi(
      attempt([this, close] { return shifts_->closeShift(close); }), this,
      [this, id] {
        return thenOnUi(database_->cashSessionsDao().markCloseSynced(id, clock_->now()), this,
                        [](qint64) { return true; });
      },
      [this, id](const Failure& failure) -> Future<bool> {
        if (failure.is<CashSessionNotFoundException>()) {
          cashSyncLog(QStringLiteral("cierre ") + id + QStringLiteral(": el servidor no conoce la sesión"));
          // Counts as done: marked so it is not sent again, and the pass goes on. Any other
          // failure leaves the closing pending and ends the pass.
          return thenOnUi(database_->cashSessionsDao().markCloseSynced(id, clock_->now()), this,
                          [](qint64) { return true; });
        }
        cashSyncLog(QStringLiteral("cierre ") + id + QStringLiteral(" falló, queda pendiente: ") + failure.message());
        return readyFuture(false);
      });
}

}  // namespace morvia
