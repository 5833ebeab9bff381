/*
 * Runs each drawer operation as a chain of steps on context_. Opening first waits for the
 * terminal; then, like the other two writers, it waits for the signed-in user, prepares its data
 * and hands one function to the database, which checks the session's state and writes. Only when
 * that write has succeeded does the upload start, so it can find the new data. A refusal travels
 * as a CashActionException in the returned future and skips the steps after it.
 */
#include "features/cash/domain/cash_session_actions.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/daos/cash_sessions_dao.h"
#include "database/database_providers.h"
#include "features/cash/domain/cash_session_exceptions.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/sync/domain/sale_sync_services.h"

#include <QtCore/QPromise>
#include <QtCore/QUuid>

namespace morvia {

namespace {

// The three writers share this, so "  " is stored as null and " turno noche " as "turno noche" for
// every kind of note.
std::optional<QString> trimmedOrNull(const QString& text) {
  const QString trimmed = text.trimmed();
  return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Made on the terminal, so a record can be stored and referred to before the server has seen it.
QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

std::optional<QString> userIdOf(const std::optional<AuthSession>& user) {
  return user ? std::optional<QString>(user->userId) : std::nullopt;
}

std::optional<QString> userNameOf(const std::optional<AuthSession>& user) {
  return user ? std::optional<QString>(user->name) : std::nullopt;
}

}  // namespace

// The null services are tested where they are used: device_ in open, session_ in signedIn, sync_
// in startUpload and clock_ in now.
CashSessionActions::CashSessionActions(std::shared_ptr<db::AppDatabase> database)
    : CashSessionActions(std::move(database), nullptr, nullptr, nullptr, nullptr) {}

CashSessionActions::CashSessionActions(std::shared_ptr<db::AppDatabase> database,
                                       std::shared_ptr<DeviceInfoNotifier> device,
                                       std::shared_ptr<SessionNotifier> session,
                                       std::shared_ptr<CashSessionSyncService> sync, std::shared_ptr<Clock> clock)
    : database_(std::move(database)),
      device_(std::move(device)),
      session_(std::move(session)),
      sync_(std::move(sync)),
      clock_(std::move(clock)) {}

// context_ is the last member and is therefore destroyed first: connections that have it as
// receiver are cut before the shared services are released.
CashSessionActions::~CashSessionActions() = default;

// The continuation may run on whichever thread finishes the query. It reads only its argument and
// does not capture this object, so it needs no context.
Future<std::optional<QString>> CashSessionActions::currentSessionId(const QString& terminalId) {
  return database_->cashSessionsDao().currentSession(terminalId).then(
      QtFuture::Launch::Sync, [](const std::optional<db::LocalShift>& session) {
        return session ? std::optional<QString>(session->id) : std::nullopt;
      });
}

// Without a clock of its own (the counter's lookups) the stamps come from the
// database's clock, which the composition root and the tests inject as well.
QDateTime CashSessionActions::now() const { return clock_ ? clock_->now() : database_->now(); }

// Answers at once when there is no session service or its state has settled. While the state is
// still loading, it waits for a change, so that a record made during start-up is not attributed to
// nobody.
Future<std::optional<AuthSession>> CashSessionActions::signedIn() {
  if (!session_) return readyFuture(std::optional<AuthSession>());
  if (!session_->state().isLoading()) return readyFuture(session_->session());
  auto promise = std::make_shared<QPromise<std::optional<AuthSession>>>();
  promise->start();
  // Shared because the slot needs the handle in order to disconnect itself, yet connect returns it
  // only after the slot has been created.
  auto connection = std::make_shared<QMetaObject::Connection>();
  auto session = session_;
  *connection = QObject::connect(session.get(), &NotifierBase::changed, &context_, [session, promise, connection] {
    // A change may leave the state still loading; the slot then stays connected and waits for the
    // next one.
    if (session->state().isLoading()) return;
    // Disconnected before the answer is given, so a later session change cannot answer the same
    // promise again. If this object dies during the wait, context_ drops the slot, and the
    // promise, destroyed unfinished, cancels its future.
    QObject::disconnect(*connection);
    promise->addResult(session->session());
    promise->finish();
  });
  return promise->future();
}

void CashSessionActions::startUpload() {
  // The upload runs apart: its outcome never reaches the drawer's operations, and a
  // record it could not send stays pending for its next pass.
  if (sync_)
    runUnawaited(attempt([&] { return sync_->syncPending(); }), &context_, QStringLiteral("[Caja] envío pendiente"), {});
}

Future<CashSessionEntity> CashSessionActions::open(const QString& notes, int64_t openingCashCents) {
  auto device = device_ ? device_->future() : readyFuture(std::optional<DeviceInfoEntity>());
  return thenOnUi(device, &context_, [this, notes, openingCashCents](std::optional<DeviceInfoEntity> terminal) {
    if (!terminal) throw CashActionException(QStringLiteral("El terminal no tiene dispositivo registrado."));
    return thenOnUi(signedIn(), &context_, [this, terminal = *terminal, notes,
                                            openingCashCents](std::optional<AuthSession> user) {
      // Chosen before the write, so the same id serves to insert the row and to read it back.
      const QString id = newId();
      // With nobody signed in, the opening cashier is stored as empty text, whereas movements and
      // closings pass none.
      const db::LocalShiftsCompanion row{.id = id,
                                         .storeId = terminal.storeId,
                                         .deviceId = terminal.id,
                                         .cashierId = user ? user->userId : QString(),
                                         .cashierName = user ? user->name : QString(),
                                         .openingCashCents = openingCashCents,
                                         .openingNotes = trimmedOrNull(notes),
                                         .openedAt = now()};
      const QString deviceId = terminal.id;
      // The function takes copies, as it may run after this step has returned. Checking and
      // inserting inside the same write leaves no gap in which another opening could slip between
      // them.
      auto written = database_->write({QStringLiteral("local_shifts")}, [row, id, deviceId](db::SqliteConnection& c) {
        // A second open session would split the terminal's sales between two counts.
        if (db::CashSessionsDao::currentSession(c, deviceId))
          throw CashActionException(QStringLiteral("Ya hay una caja abierta en este terminal."));
        db::CashSessionsDao::open(c, row);
        // Read back so the caller gets the session as stored; the row exists because it was
        // inserted just above.
        return toEntity(*db::CashSessionsDao::getById(c, id));
      });
      return thenOnUi(written, &context_, [this](CashSessionEntity opened) {
        startUpload();
        return opened;
      });
    });
  });
}

Future<void> CashSessionActions::registerMovement(int64_t amountCents, const QString& notes,
                                                   CashMovementReason reason, const QString& sessionId) {
  // Checked before any waiting, and reported through the future like the other refusals. Amounts
  // are always positive, and the direction lies in the kind: taking out 5000 cents is 5000 with
  // "out", not -5000.
  if (amountCents < 1)
    return failedFuture<void>(CashActionException(QStringLiteral("El monto del movimiento debe ser mayor a 0.")));
  return thenOnUi(signedIn(), &context_, [this, amountCents, notes, reason, sessionId](std::optional<AuthSession> user) {
    // Kind and code both come from the one reason, so the stored pair cannot disagree.
    const db::LocalCashMovementsCompanion row{.id = newId(),
                                              .shiftLocalId = sessionId,
                                              .kind = cashMovementKind(reason),
                                              .amountCents = amountCents,
                                              .reason = cashMovementCode(reason),
                                              .notes = trimmedOrNull(notes),
                                              .cashierId = userIdOf(user),
                                              .cashierName = userNameOf(user),
                                              .createdAt = now()};
    auto written =
        database_->write({QStringLiteral("local_cash_movements")}, [row, sessionId](db::SqliteConnection& c) {
          // Looked up inside the write because the session may have been closed while the user was
          // being awaited.
          const auto session = db::CashSessionsDao::getById(c, sessionId);
          if (!session) throw CashActionException(QStringLiteral("La sesión de caja no existe."));
          // Money recorded after the count would never be counted.
          if (session->closedAt) throw CashActionException(QStringLiteral("La caja ya está cerrada."));
          db::CashSessionsDao::registerMovement(c, row);
        });
    return thenOnUi(written, &context_, [this] { startUpload(); });
  });
}

Future<CashCloseResult> CashSessionActions::close(int64_t countedCashCents, const QString& notes,
                                                   const QString& sessionId) {
  return thenOnUi(signedIn(), &context_, [this, countedCashCents, notes, sessionId](std::optional<AuthSession> user) {
    // The expected cash is left out here, since the totals it depends on are read only inside the
    // transaction. The closing time is taken before the write begins.
    db::SessionClose closing{.sessionId = sessionId,
                             .closedAt = now(),
                             .closedByCashierId = userIdOf(user),
                             .closedByCashierName = userNameOf(user),
                             .closingNotes = trimmedOrNull(notes),
                             .countedCashCents = countedCashCents};
    // One transaction: no sale or movement lands between the totals and the count.
    auto written = database_->write({QStringLiteral("local_shifts")}, [closing](db::SqliteConnection& c) mutable {
      // Works on its own copy of closing, which is mutable so that the expected cash can be filled
      // in below.
      const auto row = db::CashSessionsDao::getById(c, closing.sessionId);
      if (!row) throw CashActionException(QStringLiteral("La sesión de caja no existe."));
      // A second close would replace a count that may already have been uploaded.
      if (row->closedAt) throw CashActionException(QStringLiteral("La caja ya está cerrada."));
      const CashArqueo arqueo =
          CashArqueo::fromTotals(row->openingCashCents, db::CashSessionsDao::totalsFor(c, closing.sessionId));
      // Must be set before closeSession, which receives it with the count: an expected 150000
      // cents goes in beside a counted 148000, for example.
      closing.expectedCashCents = arqueo.expectedCashCents();
      db::CashSessionsDao::closeSession(c, closing);
      // Fetched again because the row read above still describes the open session. The summary
      // returned is the one the expected cash was taken from, so screen and stored record agree.
      return CashCloseResult{arqueo, toEntity(*db::CashSessionsDao::getById(c, closing.sessionId))};
    });
    return thenOnUi(written, &context_, [this](CashCloseResult closed) {
      startUpload();
      return closed;
    });
  });
}

// Supplies all the services, so sessions opened through this provider have a terminal and a
// cashier, and their writes start the upload.
const Provider<CashSessionActions> cashSessionActionsProvider{
    [](Scope& scope) {
      return std::make_shared<CashSessionActions>(scope.read(db::appDatabaseProvider), scope.read(deviceInfoProvider),
                                                  scope.read(sessionProvider),
                                                  scope.read(cashSessionSyncServiceProvider), scope.read(clockProvider));
    },
    "cashSessionActionsProvider"};

}  // namespace morvia
