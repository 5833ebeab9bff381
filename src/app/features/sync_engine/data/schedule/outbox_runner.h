#pragma once
// The one place that pushes local work to the server, always in this order: the cash
// sessions, the signing of pending tax documents, then the sales (whose run reports the
// tax documents and keeps its own retry). No guard of its own: each step has one.
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <memory>

namespace morvia {

class CashSessionSyncService;
class DteOutboxService;
class SaleSyncNotifier;

class OutboxRunner : public QObject {
 public:
  OutboxRunner(std::shared_ptr<CashSessionSyncService> cashSessions, std::shared_ptr<DteOutboxService> taxDocuments,
               std::shared_ptr<SaleSyncNotifier> sales);

  // A failure of the cash-session pass ends the run and is passed on; a failed signing
  // is only logged.
  [[nodiscard]] Future<void> run();

 private:
  std::shared_ptr<CashSessionSyncService> cashSessions_;
  std::shared_ptr<DteOutboxService> taxDocuments_;
  std::shared_ptr<SaleSyncNotifier> sales_;
};

extern const Provider<OutboxRunner> outboxRunnerProvider;

}  // namespace morvia
