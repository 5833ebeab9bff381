#pragma once
// The only writer of the terminal's cash sessions and cash movements: opening, a
// movement in or out, and closing with the count, always in the local database first.
// Each write refuses what would make a count wrong (a second open session, money into
// a closed drawer, a second close) and then starts the cash-session upload without
// waiting for it. It also tells the counter which session a sale belongs to.
#include "core/providers/scope.h"
#include "features/cash/domain/cash_arqueo.h"
#include "features/cash/domain/cash_movement.h"
#include "features/cash/domain/cash_session_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvia {

class CashSessionSyncService;
class Clock;
class DeviceInfoNotifier;
class SessionNotifier;
struct AuthSession;
namespace db {
class AppDatabase;
}

// What closing answers: the count summary of the session and the closed session.
struct CashCloseResult {
  CashArqueo arqueo;
  CashSessionEntity session;
};

class CashSessionActions {
 public:
  // Without a terminal, session, upload or clock (the counter's lookups only): opening
  // is refused for want of a terminal, the cashier is nobody, nothing is uploaded and
  // the stamps come from the database's clock.
  explicit CashSessionActions(std::shared_ptr<db::AppDatabase> database);
  CashSessionActions(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<DeviceInfoNotifier> device,
                     std::shared_ptr<SessionNotifier> session, std::shared_ptr<CashSessionSyncService> sync,
                     std::shared_ptr<Clock> clock);
  virtual ~CashSessionActions();

  // The id of the terminal's open cash session, or none when the drawer is closed.
  [[nodiscard]] Future<std::optional<QString>> currentSessionId(const QString& terminalId);

  // Opens a session of the enrolled terminal with the opening float; the note is stored
  // trimmed, or null when blank. Refused without a terminal and while one is open.
  [[nodiscard]] Future<CashSessionEntity> open(const QString& notes, int64_t openingCashCents);
  // Records money in or out of an open session. Refused below 1 cent, for a session
  // that does not exist and for a closed one.
  [[nodiscard]] Future<void> registerMovement(int64_t amountCents, const QString& notes, CashMovementReason reason,
                                 const QString& sessionId);
  // Closes an open session with the declared count: the expected cash and the
  // difference are computed and stored in the same transaction. Refused for a session
  // that does not exist and for one already closed (nothing is written then).
  [[nodiscard]] Future<CashCloseResult> close(int64_t countedCashCents, const QString& notes, const QString& sessionId);

 protected:
  db::AppDatabase& database() { return *database_; }

 private:
  [[nodiscard]] Future<std::optional<AuthSession>> signedIn();
  void startUpload();
  QDateTime now() const;

  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<DeviceInfoNotifier> device_;
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<CashSessionSyncService> sync_;
  std::shared_ptr<Clock> clock_;
  QObject context_;  // where the steps of an operation run
};

extern const Provider<CashSessionActions> cashSessionActionsProvider;

}  // namespace morvia
