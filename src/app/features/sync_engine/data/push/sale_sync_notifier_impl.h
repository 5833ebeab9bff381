#pragma once
// One sale upload run at a time: the upload (while online), the report of the tax
// documents after a complete pass, the "SALE_SYNC_STATUS" light, and a retry 5 s later
// while a sale or a tax document is still unsent. A call during a run does nothing.
#include "features/sync/domain/sale_sync_services.h"
#include "platform/future.h"

#include "core/providers/clock.h"

#include <QtCore/QObject>

#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
}
class SaleSyncService;
class DteOutboxService;
class IsOnlineNotifier;

class SaleSyncNotifierImpl final : public QObject, public SaleSyncNotifier {
 public:
  static constexpr qint64 kRetryMs = 5000;

  SaleSyncNotifierImpl(std::shared_ptr<SaleSyncService> sales, std::shared_ptr<DteOutboxService> outbox,
                       std::shared_ptr<IsOnlineNotifier> online, std::shared_ptr<db::AppDatabase> database,
                       std::shared_ptr<Clock> clock);
  ~SaleSyncNotifierImpl() override;

  [[nodiscard]] Future<void> sync() override;
  bool isBusy() const { return busy_; }
  bool retryArmed() const { return retryArmed_; }

 private:
  [[nodiscard]] Future<void> run();
  void cancelRetry();

  std::shared_ptr<SaleSyncService> sales_;
  std::shared_ptr<DteOutboxService> outbox_;
  std::shared_ptr<IsOnlineNotifier> online_;
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
  bool busy_ = false;
  bool retryArmed_ = false;
  TimerHandle retry_;
};

}  // namespace morvia
