#include "features/sync/domain/sale_sync_services.h"

#include "platform/ready_future.h"

namespace morvia {

QFuture<void> IdleSaleSyncNotifier::sync() { return readyFuture(); }

QFuture<void> IdleCashSessionSyncService::syncPending() { return readyFuture(); }

}  // namespace morvia
