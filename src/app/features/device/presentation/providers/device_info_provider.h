#pragma once
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/device/data/datasources/device_info_local_datasource.h"
#include "features/device/domain/entities/device_info_entity.h"
#include "features/device/domain/entities/store_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>

#include <memory>
#include <optional>
#include <vector>

namespace morvia {

using DeviceInfoState = AsyncValue<std::optional<DeviceInfoEntity>>;

// The terminal's enrolment for the whole application: loading until the record has
// been read, then the record or none. Every change is persisted (table and backup)
// before it is published.
class DeviceInfoNotifier : public Notifier<DeviceInfoState> {
 public:
  explicit DeviceInfoNotifier(std::shared_ptr<DeviceInfoLocalDatasource> local, QObject* parent = nullptr);
  ~DeviceInfoNotifier() override;

  // Loads the record (done once on creation).
  void build();
  // Reads the record again, keeping the current one on show while loading. Used after
  // the local data of another organisation has been wiped.
  void reload();

  // The record once the current load has finished; fails with the load's failure when
  // it failed and no earlier record is known.
  [[nodiscard]] Future<std::optional<DeviceInfoEntity>> future();
  // The record, if the state holds one.
  std::optional<DeviceInfoEntity> record() const;

  [[nodiscard]] Future<void> save(const DeviceInfoEntity& entity);
  [[nodiscard]] Future<void> clear();
  // The current record with this environment, saved and published; nothing without one.
  [[nodiscard]] Future<void> setEnvironment(const QString& environment);
  // The current record moved to `store` (id, name, address), saved and published;
  // nothing without one.
  [[nodiscard]] Future<void> selectStore(const StoreEntity& store);

 private:
  [[nodiscard]] Future<void> update(std::function<DeviceInfoEntity(const DeviceInfoEntity&)> change);
  void settleWaiters();

  std::shared_ptr<DeviceInfoLocalDatasource> local_;
  int generation_ = 0;  // a load older than the last published change is dropped
  std::vector<std::shared_ptr<QPromise<std::optional<DeviceInfoEntity>>>> waiters_;
};

// The record's store, made over the database object and the preference store.
std::shared_ptr<DeviceInfoLocalDatasource> makeDeviceInfoLocal(Scope& scope);
inline const Provider<DeviceInfoLocalDatasource> deviceInfoLocalProvider{makeDeviceInfoLocal, "deviceInfoLocalProvider"};

// Lives as long as the process.
inline const Provider<DeviceInfoNotifier> deviceInfoProvider{
    [](Scope& scope) { return std::make_shared<DeviceInfoNotifier>(scope.read(deviceInfoLocalProvider)); },
    "deviceInfoProvider"};

}  // namespace morvia
