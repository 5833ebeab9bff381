/*
 * Both idle passes hand back an already finished future, so callers waiting on them continue.
 */
#include "features/sync/domain/sale_sync_services.h"

#include "platform/ready_future.h"

namespace morvia {

Future<void> IdleSaleSyncNotifier::sync() { return readyFuture(); }

Future<void> IdleCashSessionSyncService::syncPending() { return readyFuture(); }

}  // namespace morvia
