#pragma once
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace morvia::db {
class AppDatabase;
}

namespace morvia {

// Why the terminal `deviceId` may not move to another store now, or none. In order: an
// open cash session; completed sales waiting for upload; cash sessions or movements
// waiting for upload. Pending tax documents do not block.
QFuture<std::optional<QString>> storeSwitchBlocker(db::AppDatabase& database, const QString& deviceId);

// The stores the signed-in user may choose: none without a session or organisation,
// every store of the organisation when the session names no stores, else only those,
// in the server's order. Each load asks the server anew.
class SelectableStores : public QObject {
 public:
  explicit SelectableStores(Scope& scope) : scope_(scope) {}
  QFuture<QList<StoreEntity>> load() const;

 private:
  Scope& scope_;
};

// The blocking message for the enrolled terminal; none without an enrolment or when
// nothing blocks. Each load reads the database anew.
class StoreSwitchBlockerCheck : public QObject {
 public:
  explicit StoreSwitchBlockerCheck(Scope& scope) : scope_(scope) {}
  QFuture<std::optional<QString>> load();

 private:
  Scope& scope_;
};

// Moves the enrolled terminal to another store: local rules first, then the server,
// then the local record, then the store's price lists are pulled afresh.
class StoreSwitcher : public QObject {
 public:
  static constexpr const char* kPriceListsWatermarkPrefix = "price_lists_last_update_at_";

  explicit StoreSwitcher(Scope& scope) : scope_(scope) {}

  // Completes when the terminal has moved, or at once when there is no enrolment or
  // the store is already the terminal's. Fails with StoreSwitchBlockedException (local
  // rules, an open cash session on the server, no connection) or with the
  // DeviceException of any other refusal.
  QFuture<void> switchTo(const StoreEntity& store);

 private:
  QFuture<void> reloadPriceLists();

  Scope& scope_;
};

inline const Provider<SelectableStores> selectableStoresProvider{
    [](Scope& scope) { return std::make_shared<SelectableStores>(scope); }, "selectableStoresProvider"};
inline const Provider<StoreSwitchBlockerCheck> storeSwitchBlockerProvider{
    [](Scope& scope) { return std::make_shared<StoreSwitchBlockerCheck>(scope); }, "storeSwitchBlockerProvider"};
inline const Provider<StoreSwitcher> storeSwitcherProvider{
    [](Scope& scope) { return std::make_shared<StoreSwitcher>(scope); }, "storeSwitcherProvider"};

}  // namespace morvia
