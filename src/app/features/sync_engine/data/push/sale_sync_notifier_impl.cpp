/*
 * A run is a chain of steps on the UI side: upload if online, count the sales left, write the
 * status from that count, ask about unreported tax documents when no sale is left, then arm the
 * retry if anything remains. sync() holds busy_ from its start until the last step or a failure
 * clears it. The timer calls sync() again, so a run that completes decides whether another
 * follows, while a run that fails arms no retry.
 */
#include "features/sync_engine/data/push/sale_sync_notifier_impl.h"

#include "core/providers/future_steps.h"
#include "database/app_database.h"
#include "database/daos/device_info_dao.h"
#include "database/daos/local_sales_dao.h"
#include "features/dte/domain/dte_services.h"
#include "features/sync/domain/connectivity.h"
#include "features/sync_engine/data/push/sale_sync_service.h"

#include <QtCore/QDebug>

namespace morvia {

SaleSyncNotifierImpl::SaleSyncNotifierImpl(std::shared_ptr<SaleSyncService> sales,
                                           std::shared_ptr<DteOutboxService> outbox,
                                           std::shared_ptr<IsOnlineNotifier> online,
                                           std::shared_ptr<db::AppDatabase> database, std::shared_ptr<Clock> clock)
    : sales_(std::move(sales)),
      outbox_(std::move(outbox)),
      online_(std::move(online)),
      database_(std::move(database)),
      clock_(std::move(clock)) {}

SaleSyncNotifierImpl::~SaleSyncNotifierImpl() { cancelRetry(); }

void SaleSyncNotifierImpl::cancelRetry() {
  retry_.cancel();
  retryArmed_ = false;
}

Future<void> SaleSyncNotifierImpl::sync() {
  if (busy_) return readyFuture();
  busy_ = true;
  // A retry still waiting is dropped, since this run decides anew whether one is needed.
  cancelRetry();
  // The failure is passed on after busy_ is released; if it stayed set, later calls would return
  // at once.
  return recoverOnUi(attempt([this] { return run(); }), this, [this](const Failure& failure) {
    busy_ = false;
    throw failure;
  });
}

Future<void> SaleSyncNotifierImpl::run() {
  QFuture<void> uploaded = readyFuture();
  if (online_->isOnline()) {
    // A pass cut short skips the report, and a failed report is only logged, so the count below
    // still runs.
    uploaded = thenOnUi(sales_->syncPending(), this, [this](bool complete) -> Future<void> {
      if (!complete) return readyFuture();
      return recoverOnUi(attempt([this] { return outbox_->reportPending(); }), this, [](const Failure& failure) {
        qDebug().noquote() << QStringLiteral("SaleSyncNotifier: reporte de DTE falló: ") + failure.message();
      });
    });
  }
  auto pending = std::make_shared<bool>(false);
  auto stillPending = thenOnUi(std::move(uploaded), this, [this] { return database_->localSalesDao().pendingSyncCount(); });
  // With 3 sales left, *pending is true and the status is written as false; with 0 left it is
  // written as true.
  auto statusWritten = thenOnUi(std::move(stillPending), this, [this, pending](qint64 left) {
    *pending = left > 0;
    return thenOnUi(database_->appStatusDao().upsert(db::app_status::saleSync, !*pending), this, [](qint64) {});
  });
  auto unreported = thenOnUi(std::move(statusWritten), this, [this, pending]() -> Future<bool> {
    if (*pending) return readyFuture(true);
    return outbox_->hasUnreported();
  });
  return thenOnUi(std::move(unreported), this, [this](bool somethingLeft) {
    if (somethingLeft) {
      retryArmed_ = true;
      retry_ = clock_->after(kRetryMs, this, [this] {
        retryArmed_ = false;
        onUi(sync(), this, [] {}, [](const Failure& failure) {
          qDebug().noquote() << QStringLiteral("SaleSyncNotifier: reintento falló: ") + failure.message();
        });
      });
    }
    busy_ = false;
  });
}

}  // namespace morvia
