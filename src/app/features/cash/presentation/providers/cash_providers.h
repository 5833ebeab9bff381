#pragma once
// What the cash screens read of the local database: the terminal's open session, the
// organisation's cash settings, the count summary and the movements of a session, and
// the recent closed sessions. The per-session values and the history belong to the
// screen that shows them (made with the make… functions) and go away with it.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "features/cash/domain/cash_arqueo.h"
#include "features/cash/domain/cash_counting.h"
#include "features/cash/domain/cash_movement.h"
#include "features/cash/domain/cash_session_entity.h"

#include <QtCore/QList>

#include <memory>
#include <optional>

namespace morvia {

class DeviceInfoNotifier;
namespace db {
class AppDatabase;
}

using CurrentCashSessionState = AsyncValue<std::optional<CashSessionEntity>>;

// Loading until the terminal's enrolment is known; none without a terminal; otherwise
// the terminal's open session (the one opened last), after every change of the table.
// Follows a change of terminal.
class CurrentCashSessionNotifier : public Notifier<CurrentCashSessionState> {
 public:
  CurrentCashSessionNotifier(std::shared_ptr<DeviceInfoNotifier> device, std::shared_ptr<db::AppDatabase> database);

 private:
  void follow();

  std::shared_ptr<DeviceInfoNotifier> device_;
  std::shared_ptr<db::AppDatabase> database_;
  std::optional<QString> deviceId_;  // the terminal followed; none before the enrolment is known
  Subscription watch_;
};

extern const Provider<CurrentCashSessionNotifier> currentCashSessionProvider;

// The defaults (blind count, no open session required) until the row is read and while
// there is none; then the row's flags after every change of it.
class CashParametersNotifier : public Notifier<CashParameters> {
 public:
  explicit CashParametersNotifier(std::shared_ptr<db::AppDatabase> database);

 private:
  Subscription watch_;
};

extern const Provider<CashParametersNotifier> cashParametersProvider;

// The count summary of one session, read once (and again on refresh): the empty arqueo
// for a session that does not exist.
class CashArqueoNotifier : public Notifier<AsyncValue<CashArqueo>> {
 public:
  CashArqueoNotifier(std::shared_ptr<db::AppDatabase> database, QString sessionId);
  void refresh();
  // The value shown: the loaded arqueo, or the empty one before it has loaded.
  CashArqueo valueOrEmpty() const { return state().valueOrNull().value_or(CashArqueo{}); }

 private:
  std::shared_ptr<db::AppDatabase> database_;
  QString sessionId_;
  int generation_ = 0;
};

std::shared_ptr<CashArqueoNotifier> makeCashArqueo(Scope& scope, const QString& sessionId);

// A session's movements, oldest first, after every change of the movements table; none
// before the first read.
class CashMovementsNotifier : public Notifier<std::optional<QList<CashMovementEntity>>> {
 public:
  CashMovementsNotifier(std::shared_ptr<db::AppDatabase> database, const QString& sessionId);

 private:
  Subscription watch_;
};

std::shared_ptr<CashMovementsNotifier> makeCashMovements(Scope& scope, const QString& sessionId);

// The terminal's last 20 closed sessions, newest closing first, read once; an empty
// list without a terminal.
class ClosedCashSessionsNotifier : public Notifier<AsyncValue<QList<CashSessionEntity>>> {
 public:
  ClosedCashSessionsNotifier(std::shared_ptr<DeviceInfoNotifier> device, std::shared_ptr<db::AppDatabase> database);

 private:
  std::shared_ptr<DeviceInfoNotifier> device_;
  std::shared_ptr<db::AppDatabase> database_;
};

std::shared_ptr<ClosedCashSessionsNotifier> makeClosedCashSessions(Scope& scope);

}  // namespace morvia
