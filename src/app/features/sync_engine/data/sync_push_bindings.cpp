/*
 * Replaces the factories of four providers in the given scope, so that whoever reads the sale
 * notifier, the cash session sync, the pending count or the organisation's background services
 * gets the working ones. Each factory builds its service from what the scope hands out when the
 * factory runs. No service is told to start here: the background ones are only gathered into one
 * bundle.
 */
#include "features/sync_engine/data/sync_push_bindings.h"

#include "core/providers/core_providers.h"
#include "database/app_database.h"
#include "database/daos/local_sales_dao.h"
#include "database/database_providers.h"
#include "features/cash/data/shift_grpc_datasource.h"
#include "features/dte/domain/dte_services.h"
#include "features/sync/domain/connectivity.h"
#include "features/sync_engine/data/push/cash_session_sync_service_impl.h"
#include "features/sync_engine/data/push/pending_sync_count.h"
#include "features/sync_engine/data/push/sale_sync_notifier_impl.h"
#include "features/sync_engine/data/push/sale_sync_service.h"
#include "features/sync/domain/app_lifecycle.h"
#include "features/sync_engine/data/schedule/background_sync_poller.h"
#include "features/sync_engine/data/schedule/connectivity_sync_trigger.h"
#include "features/sync_engine/data/schedule/outbox_runner.h"
#include "features/sync_engine/data/schedule/sync_coordinator.h"
#include "features/sync_engine/data/stream/sync_watch_service.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "features/sync/domain/org_background_services.h"

namespace morvia {

void bindSyncPush(Scope& scope) {
  // The notifier gets the sale upload and the dteOutboxServiceProvider service side by side. The
  // signing that follows a pull reads that same provider, so a change to its binding reaches both.
  scope.overrideFactory(saleSyncNotifierProvider, Provider<SaleSyncNotifier>::Factory([](Scope& s) {
                          return std::make_shared<SaleSyncNotifierImpl>(
                              s.read(saleSyncServiceProvider), s.read(dteOutboxServiceProvider),
                              s.read(isOnlineProvider), s.read(db::appDatabaseProvider), s.read(clockProvider));
                        }));
  scope.overrideFactory(cashSessionSyncServiceProvider, Provider<CashSessionSyncService>::Factory([](Scope& s) {
                          return std::make_shared<CashSessionSyncServiceImpl>(s.read(db::appDatabaseProvider),
                                                                              s.read(shiftGrpcDatasourceProvider),
                                                                              s.read(clockProvider));
                        }));
  // The count comes from a watch opened on the sales DAO, so neither of the two services above has
  // to report to it.
  scope.overrideFactory(pendingSyncCountProvider, Provider<PendingSyncCountNotifier>::Factory([](Scope& s) {
                          return std::make_shared<WatchedPendingSyncCount>(
                              s.read(db::appDatabaseProvider)->localSalesDao().watchPendingSyncCount());
                        }));
  scope.overrideFactory(orgBackgroundServicesProvider, Provider<OrgBackgroundServices>::Factory([](Scope& s) {
                          // The notification services are not part of the sync engine: they
                          // stay idle here until their feature binds them.
                          auto idle = std::make_shared<detail::IdleOrgService>();
                          // Filled by position: coordinator, change stream, poller and
                          // connectivity trigger, then one idle object shared by the last three
                          // slots. A service that replaces an idle one must go in its own slot.
                          return std::make_shared<OrgBackgroundServices>(OrgBackgroundServices{
                              s.read(syncCoordinatorProvider), s.read(syncWatchServiceProvider),
                              s.read(backgroundSyncPollerProvider), s.read(connectivitySyncTriggerProvider), idle,
                              idle, idle});
                        }));
}

}  // namespace morvia
