#pragma once
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia::db {
class AppDatabase;
}
namespace morvia::platform {
class PreferencesService;
}

namespace morvia {

class DeviceGrpcDatasource;
class DeviceInfoNotifier;
class EntitySyncRunner;
class SessionNotifier;
class StoreGrpcDatasource;

// Why the terminal `deviceId` may not move to another store now, or none. In order: an
// open cash session; completed sales waiting for upload; cash sessions or movements
// waiting for upload. Pending tax documents do not block.
[[nodiscard]] Future<std::optional<QString>> storeSwitchBlocker(db::AppDatabase& database, const QString& deviceId);

// The stores the signed-in user may choose: none without a session or organisation,
// every store of the organisation when the session names no stores, else only those,
// in the server's order. Each load asks the server anew.
class SelectableStores : public QObject {
 public:
  SelectableStores(std::shared_ptr<SessionNotifier> session, std::shared_ptr<StoreGrpcDatasource> stores)
      : session_(std::move(session)), stores_(std::move(stores)) {}
  [[nodiscard]] Future<QList<StoreEntity>> load() const;

 private:
  std::shared_ptr<SessionNotifier> session_;
  std::shared_ptr<StoreGrpcDatasource> stores_;
};

// The blocking message for the enrolled terminal; none without an enrolment or when
// nothing blocks. Each load reads the database anew.
class StoreSwitchBlockerCheck : public QObject {
 public:
  StoreSwitchBlockerCheck(std::shared_ptr<DeviceInfoNotifier> deviceInfo, std::shared_ptr<db::AppDatabase> database)
      : deviceInfo_(std::move(deviceInfo)), database_(std::move(database)) {}
  [[nodiscard]] Future<std::optional<QString>> load();

 private:
  std::shared_ptr<DeviceInfoNotifier> deviceInfo_;
  std::shared_ptr<db::AppDatabase> database_;
};

// Moves the enrolled terminal to another store: local rules first, then the server,
// then the local record, then the store's price lists are pulled afresh.
class StoreSwitcher : public QObject {
 public:
  static constexpr const char* kPriceListsWatermarkPrefix = "price_lists_last_update_at_";

  struct Deps {
    std::shared_ptr<DeviceInfoNotifier> deviceInfo;
    std::shared_ptr<db::AppDatabase> database;
    std::shared_ptr<DeviceGrpcDatasource> devices;
    std::shared_ptr<SessionNotifier> session;
    std::shared_ptr<platform::PreferencesService> preferences;
    std::shared_ptr<EntitySyncRunner> entitySync;
  };

  explicit StoreSwitcher(Deps deps) : deps_(std::move(deps)) {}

  // Completes when the terminal has moved, or at once when there is no enrolment or
  // the store is already the terminal's. Fails with StoreSwitchBlockedException (local
  // rules, an open cash session on the server, no connection) or with the
  // DeviceException of any other refusal.
  [[nodiscard]] Future<void> switchTo(const StoreEntity& store);

 private:
  [[nodiscard]] Future<void> reloadPriceLists();

  Deps deps_;
};

std::shared_ptr<SelectableStores> makeSelectableStores(Scope& scope);
std::shared_ptr<StoreSwitchBlockerCheck> makeStoreSwitchBlockerCheck(Scope& scope);
std::shared_ptr<StoreSwitcher> makeStoreSwitcher(Scope& scope);

inline const Provider<SelectableStores> selectableStoresProvider{makeSelectableStores, "selectableStoresProvider"};
inline const Provider<StoreSwitchBlockerCheck> storeSwitchBlockerProvider{makeStoreSwitchBlockerCheck,
                                                                          "storeSwitchBlockerProvider"};
inline const Provider<StoreSwitcher> storeSwitcherProvider{makeStoreSwitcher, "storeSwitcherProvider"};

}  // namespace morvia
