/*
 * Turns what the local database holds into the states the cash screens show. The current session,
 * the parameters and the movements hang on stream subscriptions that set a new state at each
 * emission; the arqueo and the closed sessions are read through futures, with one handler for the
 * value and one for the failure. The device notifier supplies the terminal id that selects the
 * current and the closed sessions. Two of the notifiers are offered as providers, the other three
 * by functions that make a new one at each call.
 */
#include "features/cash/presentation/providers/cash_providers.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/daos/cash_sessions_dao.h"
#include "database/daos/parameters_dao.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "platform/future.h"

namespace morvia {

// ---------------------------------------------------------------- current session

CurrentCashSessionNotifier::CurrentCashSessionNotifier(std::shared_ptr<DeviceInfoNotifier> device,
                                                       std::shared_ptr<db::AppDatabase> database)
    : Notifier(CurrentCashSessionState::loading()), device_(std::move(device)), database_(std::move(database)) {
  // The enrolment may already be known, with no further change to announce it, so follow() is also
  // run once by hand.
  connect(device_.get(), &NotifierBase::changed, this, &CurrentCashSessionNotifier::follow);
  follow();
}

// Runs at each change of the device state but restarts the watch only when the terminal's id
// differs, so a change of its name, say, leaves the session shown alone.
void CurrentCashSessionNotifier::follow() {
  const auto& deviceState = device_->state();
  // A reload that still holds a value passes this test, and the terminal already known stays in
  // use.
  if (deviceState.isLoading() && !deviceState.hasValue()) return;  // the enrolment is not known yet
  const auto record = device_->record();
  // No terminal becomes an empty id, which is not the same as an unset deviceId_. On the first run
  // without a record the unset value does not match, so the state moves from loading to none; a
  // second run finds the two equal and returns.
  const QString id = record ? record->id : QString();
  if (deviceId_ && *deviceId_ == id) return;
  deviceId_ = id;
  // Ends the watch on the former terminal before the state changes, also when there is no new
  // terminal to watch.
  watch_.cancel();
  if (id.isEmpty()) {
    setState(CurrentCashSessionState::data(std::nullopt));
    return;
  }
  // Takes the former terminal's session off the screens until the first row for the new one
  // arrives.
  setState(CurrentCashSessionState::loading());
  watch_ = database_->cashSessionsDao().watchCurrentSession(id).listen(
      this,
      [this](const std::optional<db::LocalShift>& row) {
        // No row is a loaded value holding none, that is, no open session; it must stay distinct
        // from loading and from error.
        setState(CurrentCashSessionState::data(row ? std::optional(toEntity(*row)) : std::nullopt));
      },
      [this](const Failure& failure) { setState(CurrentCashSessionState::error(failure)); });
}

const Provider<CurrentCashSessionNotifier> currentCashSessionProvider{
    [](Scope& scope) {
      return std::make_shared<CurrentCashSessionNotifier>(scope.read(deviceInfoProvider),
                                                          scope.read(db::appDatabaseProvider));
    },
    "currentCashSessionProvider"};

// ---------------------------------------------------------------- parameters

CashParametersNotifier::CashParametersNotifier(std::shared_ptr<db::AppDatabase> database) {
  // A failure that comes after a good row puts the defaults in place of the flags read before.
  watch_ = database->parametersDao().watch().listen(
      this, [this](const std::optional<db::Parameter>& row) { setState(cashParametersFrom(row)); },
      // An unreadable row keeps the defaults: the drawer must go on working.
      [this](const Failure&) { setState(CashParameters{}); });
}

const Provider<CashParametersNotifier> cashParametersProvider{
    [](Scope& scope) { return std::make_shared<CashParametersNotifier>(scope.read(db::appDatabaseProvider)); },
    "cashParametersProvider"};

// ---------------------------------------------------------------- arqueo

CashArqueoNotifier::CashArqueoNotifier(std::shared_ptr<db::AppDatabase> database, QString sessionId)
    : Notifier(AsyncValue<CashArqueo>::loading()), database_(std::move(database)), sessionId_(std::move(sessionId)) {
  refresh();
}

// Reads the session's row for its opening cash, then its totals, and joins the two into the
// arqueo.
void CashArqueoNotifier::refresh() {
  // Lets only the latest refresh set the state. With two calls in a row the first holds 1 and the
  // second 2; if the first answers last, 1 no longer equals generation_ and its result or failure
  // is dropped.
  const int generation = ++generation_;
  setState(state().toLoading());
  // The step below captures these copies rather than the notifier, so it uses none of its members.
  auto database = database_;
  const QString id = sessionId_;
  auto arqueo = thenOnUi(database->cashSessionsDao().getById(id), this,
                         [database, id](std::optional<db::LocalShift> row) -> Future<CashArqueo> {
                           if (!row) return readyFuture(CashArqueo{});
                           // Only this number is needed from the row, which is gone by the time
                           // the totals arrive.
                           const int64_t opening = row->openingCashCents;
                           // Sync runs this step on whichever thread finishes the query, so it
                           // only calculates; the state is set in onUi below.
                           return database->cashSessionsDao().totalsFor(id).then(
                               QtFuture::Launch::Sync, [opening](const db::CashSessionTotals& totals) {
                                 return CashArqueo::fromTotals(opening, totals);
                               });
                         });
  onUi(
      arqueo, this,
      [this, generation](const CashArqueo& value) {
        if (generation == generation_) setState(AsyncValue<CashArqueo>::data(value));
      },
      [this, generation](const Failure& failure) {
        // The value still held goes along with the error, so a failed refresh need not blank an
        // arqueo already loaded.
        if (generation == generation_) setState(AsyncValue<CashArqueo>::error(failure, state().valueOrNull()));
      });
}

std::shared_ptr<CashArqueoNotifier> makeCashArqueo(Scope& scope, const QString& sessionId) {
  return std::make_shared<CashArqueoNotifier>(scope.read(db::appDatabaseProvider), sessionId);
}

// ---------------------------------------------------------------- movements

CashMovementsNotifier::CashMovementsNotifier(std::shared_ptr<db::AppDatabase> database, const QString& sessionId)
    : Notifier(std::nullopt) {
  watch_ = database->cashSessionsDao().watchMovementsFor(sessionId).listen(
      this, [this](const QList<db::LocalCashMovement>& rows) {
        // Built anew at each emission, in the order of the rows. An empty list means read and
        // without movements, unlike the initial nullopt.
        QList<CashMovementEntity> list;
        for (const auto& row : rows) list.append(toMovementEntity(row));
        setState(list);
      });
}

std::shared_ptr<CashMovementsNotifier> makeCashMovements(Scope& scope, const QString& sessionId) {
  return std::make_shared<CashMovementsNotifier>(scope.read(db::appDatabaseProvider), sessionId);
}

// ---------------------------------------------------------------- history

ClosedCashSessionsNotifier::ClosedCashSessionsNotifier(std::shared_ptr<DeviceInfoNotifier> device,
                                                       std::shared_ptr<db::AppDatabase> database)
    : Notifier(AsyncValue<QList<CashSessionEntity>>::loading()),
      device_(std::move(device)),
      database_(std::move(database)) {
  // Waits for the enrolment instead of taking the record of this moment, so a page opened early
  // does not mistake a terminal still loading for none.
  auto database_ptr = database_;
  auto sessions = thenOnUi(device_->future(), this,
                           [database_ptr](std::optional<DeviceInfoEntity> record) -> Future<QList<db::LocalShift>> {
                             if (!record) return readyFuture(QList<db::LocalShift>{});
                             return database_ptr->cashSessionsDao().recentClosed(record->id);
                           });
  onUi(
      sessions, this,
      [this](const QList<db::LocalShift>& rows) {
        QList<CashSessionEntity> list;
        for (const auto& row : rows) list.append(toEntity(row));
        setState(AsyncValue<QList<CashSessionEntity>>::data(list));
      },
      [this](const Failure& failure) { setState(AsyncValue<QList<CashSessionEntity>>::error(failure)); });
}

std::shared_ptr<ClosedCashSessionsNotifier> makeClosedCashSessions(Scope& scope) {
  return std::make_shared<ClosedCashSessionsNotifier>(scope.read(deviceInfoProvider),
                                                      scope.read(db::appDatabaseProvider));
}

}  // namespace morvia
