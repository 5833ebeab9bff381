/*
 * Decides whether a terminal may change store, lists the stores its user may pick, and carries out
 * the move. A move checks the local database, asks the server, updates the local record and then
 * replaces the price lists, each step starting only once the one before has succeeded. The move
 * runs the blocker query itself, so a sale or cash session that appeared after an earlier check
 * still stops it.
 */
#include "features/device/presentation/providers/store_switcher.h"

#include "database/app_database.h"
#include "database/daos/cash_sessions_dao.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/promotions_dao.h"
#include "database/database_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/preferences_provider.h"
#include "core/session/session_provider.h"
#include "features/device/domain/entities/device_exception.h"
#include "features/device/domain/entity_sync_runner.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/device_providers.h"

namespace morvia {

// All tests run in one read and the first that applies gives the message: with an open cash
// session and unsent sales, only the session is reported.
Future<std::optional<QString>> storeSwitchBlocker(db::AppDatabase& database, const QString& deviceId) {
  return database.read([deviceId](db::SqliteConnection& c) -> std::optional<QString> {
    // Only this test is given the terminal's id; the sales count and cash lists below are asked
    // for without one.
    if (db::CashSessionsDao::currentSession(c, deviceId))
      return QStringLiteral("La caja está abierta. Ciérrala antes de cambiar de sucursal.");
    const qint64 sales = db::LocalSalesDao::pendingSyncCount(c);
    // One sale needs the singular text; 3 give "Hay 3 ventas sin enviar al servidor", and 0 falls
    // through to the cash tests.
    if (sales == 1) return QStringLiteral("Hay 1 venta sin enviar al servidor. Espera a que se sincronice.");
    if (sales > 1)
      return QStringLiteral("Hay ") + QString::number(sales) +
             QStringLiteral(" ventas sin enviar al servidor. Espera a que se sincronicen.");
    if (!db::CashSessionsDao::pendingOpen(c).isEmpty() || !db::CashSessionsDao::pendingClose(c).isEmpty() ||
        !db::CashSessionsDao::pendingMovements(c).isEmpty())
      return QStringLiteral("Hay movimientos de caja sin enviar al servidor. Espera a que se sincronicen.");
    return std::nullopt;
  });
}

std::shared_ptr<SelectableStores> makeSelectableStores(Scope& scope) {
  return std::make_shared<SelectableStores>(scope.read(sessionProvider), scope.read(storeGrpcProvider));
}

std::shared_ptr<StoreSwitchBlockerCheck> makeStoreSwitchBlockerCheck(Scope& scope) {
  return std::make_shared<StoreSwitchBlockerCheck>(scope.read(deviceInfoProvider), scope.read(db::appDatabaseProvider));
}

std::shared_ptr<StoreSwitcher> makeStoreSwitcher(Scope& scope) {
  StoreSwitcher::Deps deps;
  deps.deviceInfo = scope.read(deviceInfoProvider);
  deps.database = scope.read(db::appDatabaseProvider);
  deps.devices = scope.read(deviceGrpcDatasourceProvider);
  deps.session = scope.read(sessionProvider);
  deps.preferences = scope.read(preferencesServiceProvider);
  deps.entitySync = scope.read(entitySyncRunnerProvider);
  return std::make_shared<StoreSwitcher>(std::move(deps));
}

Future<QList<StoreEntity>> SelectableStores::load() const {
  return attempt([this]() -> Future<QList<StoreEntity>> {
    const auto& state = session_->state();
    // A session in error is passed on as a failure, so it cannot be mistaken for a user without
    // stores.
    if (state.hasError()) return failedFuture<QList<StoreEntity>>(state.error());
    const std::optional<AuthSession> session = state.hasValue() ? state.value() : std::nullopt;
    if (!session || session->orgId.isEmpty()) return readyFuture(QList<StoreEntity>());
    // The filter may run on the thread that completes the call, so it works on its own copy of the
    // ids and does not touch this object.
    return stores_->getStoresByOrg()
        .then(QtFuture::Launch::Sync, [allowed = session->storeIds](const QList<StoreEntity>& stores) {
          // An empty list means no restriction. With ids B and D allowed, the server's A, B, C, D
          // become B, D.
          if (allowed.isEmpty()) return stores;
          QList<StoreEntity> chosen;
          for (const StoreEntity& store : stores)
            if (allowed.contains(store.id)) chosen.append(store);
          return chosen;
        });
  });
}

Future<std::optional<QString>> StoreSwitchBlockerCheck::load() {
  return thenOnUi(attempt([this] { return deviceInfo_->future(); }), this,
                  [this](std::optional<DeviceInfoEntity> record) -> Future<std::optional<QString>> {
                    if (!record) return readyFuture(std::optional<QString>());
                    return storeSwitchBlocker(*database_, record->id);
                  });
}

Future<void> StoreSwitcher::switchTo(const StoreEntity& store) {
  auto deviceInfo = attempt([this] { return deps_.deviceInfo->future(); });
  return thenOnUi(deviceInfo, this, [this, store](std::optional<DeviceInfoEntity> record) -> Future<void> {
    // Picking the current store ends here, so its price lists are not dropped and the server is
    // not asked.
    if (!record || record->storeId == store.id) return readyFuture();
    const QString deviceId = record->id;
    auto database = deps_.database;
    return thenOnUi(storeSwitchBlocker(*database, deviceId), this,
                    [this, store, deviceId, database](std::optional<QString> blocked) -> Future<void> {
                      if (blocked) throw StoreSwitchBlockedException(*blocked);
                      auto moved = recoverOnUi(
                          deps_.devices->updateDeviceStore(deviceId, store.id), this,
                          [](const Failure& failure) -> void {
                            // A failure without a kind matches neither test below and is thrown on
                            // unchanged, even when the call failed as unavailable.
                            const auto kind = DeviceException::kindOf(failure);
                            if (kind == DeviceException::Kind::StoreChangeBlocked)
                              throw StoreSwitchBlockedException(failure.message());
                            if (kind && failure.callFailure() == CallFailure::Unavailable)
                              throw StoreSwitchBlockedException(
                                  QStringLiteral("Cambiar de sucursal requiere conexión con el servidor."));
                            throw failure;
                          });
                      // The local record moves only after the server has accepted the change, so a
                      // refused move leaves the old store on record.
                      auto recorded = thenOnUi(moved, this, [this, store] {
                        return deps_.deviceInfo->selectStore(store);
                      });
                      return thenOnUi(recorded, this, [this] { return reloadPriceLists(); });
                    });
  });
}

Future<void> StoreSwitcher::reloadPriceLists() {
  // Prices depend on the store: drop the old list and pull the new one from scratch.
  const auto session = deps_.session->session();
  const QString orgId = session ? session->orgId : QString();
  if (orgId.isEmpty()) return readyFuture();
  auto database = deps_.database;
  return thenOnUi(database->priceListDao().clear(orgId), this, [this, orgId, database] {
    auto preferences = deps_.preferences;
    // The mark is kept per organisation: for "o1" the key is "price_lists_last_update_at_o1". It
    // is removed before the pull starts, since it describes the list just cleared.
    preferences->remove(QString::fromLatin1(kPriceListsWatermarkPrefix) + orgId);
    preferences->sync();
    // Returned rather than left unawaited, so switchTo finishes only after this pull does.
    return deps_.entitySync->runEntity(QStringLiteral("price_lists"), orgId);
  });
}

}  // namespace morvia
