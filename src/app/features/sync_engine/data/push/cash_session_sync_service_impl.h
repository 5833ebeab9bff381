#pragma once
// The upload of the cash sessions: for each session with something unsent, oldest
// opening first, its opening, then its movements, then its closing. Each step carries
// its own sent time, set once on success (or on the refusals that mean the server will
// never take it). Passes do not overlap: a call during a pass queues one more pass
// after it (calls meanwhile share that one), so nothing written during a pass waits
// for the next trigger and no step is sent twice at once.
#include "features/sync/domain/sale_sync_services.h"
#include "platform/future.h"

#include "core/providers/clock.h"

#include <QtCore/QObject>
#include <QtCore/QPromise>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
struct LocalShift;
struct LocalCashMovement;
}  // namespace db
class ShiftGrpcDatasource;

class CashSessionSyncServiceImpl final : public QObject, public CashSessionSyncService {
 public:
  CashSessionSyncServiceImpl(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<ShiftGrpcDatasource> shifts,
                             std::shared_ptr<Clock> clock);

  [[nodiscard]] Future<void> syncPending() override;

 private:
  enum class OpeningOutcome { sent, conflict, failed };
  [[nodiscard]] Future<void> startPass();
  [[nodiscard]] Future<void> runPass();
  [[nodiscard]] Future<void> syncFrom(std::shared_ptr<QList<db::LocalShift>> sessions, int index);
  // True to go on with the next session, false to end the pass.
  [[nodiscard]] Future<bool> syncSession(const db::LocalShift& session);
  [[nodiscard]] Future<bool> syncAfterOpening(const db::LocalShift& session);
  [[nodiscard]] Future<void> syncMovementsFrom(std::shared_ptr<QList<db::LocalCashMovement>> movements, int index);
  [[nodiscard]] Future<bool> syncClose(const db::LocalShift& session);

  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<ShiftGrpcDatasource> shifts_;
  std::shared_ptr<Clock> clock_;
  bool running_ = false;
  std::shared_ptr<QPromise<void>> queued_;
};

}  // namespace morvia
