/*
 * Holds the terminal's enrolment as an observable state backed by the local datasource.
 * Construction and reload() start a load; save() and clear() write first and then publish the new
 * state, and update() builds on both future() and save(). A generation counter lets the newest
 * operation win over older loads, and callers who ask while loading are parked in waiters_ until
 * settleWaiters() answers them.
 */
#include "features/device/presentation/providers/device_info_provider.h"

#include "database/database_providers.h"
#include "core/providers/future_steps.h"
#include "core/providers/preferences_provider.h"

namespace morvia {

std::shared_ptr<DeviceInfoLocalDatasource> makeDeviceInfoLocal(Scope& scope) {
  return std::make_shared<DeviceInfoLocalDatasource>(scope.read(db::appDatabaseProvider),
                                                     scope.read(preferencesServiceProvider).get());
}

DeviceInfoNotifier::DeviceInfoNotifier(std::shared_ptr<DeviceInfoLocalDatasource> local, QObject* parent)
    : Notifier<DeviceInfoState>(DeviceInfoState::loading(), parent), local_(std::move(local)) {
  build();
}

DeviceInfoNotifier::~DeviceInfoNotifier() = default;

void DeviceInfoNotifier::build() {
  // Marks this load as the current one. If load 1 is still running when save() raises the counter
  // to 2, its late answer sees 1 against 2 and is dropped, leaving the saved record in place.
  const int generation = ++generation_;
  setState(state().toLoading());
  onUi(
      local_->load(), this,
      [this, generation](std::optional<DeviceInfoEntity> record) {
        if (generation != generation_) return;
        setState(DeviceInfoState::data(std::move(record)));
        settleWaiters();
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        // The last known record, if there is one, travels with the error, so future() can still
        // answer with it.
        setState(DeviceInfoState::error(failure, state().valueOrNull()));
        settleWaiters();
      });
}

void DeviceInfoNotifier::reload() { build(); }

Future<std::optional<DeviceInfoEntity>> DeviceInfoNotifier::future() {
  const DeviceInfoState& current = state();
  // The waiter is answered by whatever settles the state next, be it this load, a newer one,
  // save() or clear().
  if (current.isLoading()) {
    auto waiter = std::make_shared<QPromise<std::optional<DeviceInfoEntity>>>();
    waiter->start();
    waiters_.push_back(waiter);
    return waiter->future();
  }
  if (current.hasError() && !current.hasValue())
    return failedFuture<std::optional<DeviceInfoEntity>>(current.error());
  return readyFuture(current.value());
}

std::optional<DeviceInfoEntity> DeviceInfoNotifier::record() const {
  const auto& value = state().valueOrNull();
  // Not loaded yet and loaded without an enrolment both come out as none here; future() tells them
  // apart by waiting.
  return value ? *value : std::nullopt;
}

void DeviceInfoNotifier::settleWaiters() {
  // The list is emptied first, so a waiter added while these are being answered lands in the new
  // list.
  auto waiters = std::exchange(waiters_, {});
  const DeviceInfoState& current = state();
  for (auto& waiter : waiters) {
    // A value takes precedence over an error, as in future().
    if (current.hasValue()) waiter->addResult(current.value());
    else if (current.hasError()) waiter->setException(std::make_exception_ptr(current.error()));
    waiter->finish();
  }
}

Future<void> DeviceInfoNotifier::save(const DeviceInfoEntity& entity) {
  return thenOnUi(local_->save(entity), this, [this, entity] {
    // Makes any load still running stale, since its record may predate this write.
    ++generation_;
    setState(DeviceInfoState::data(entity));
    settleWaiters();
  });
}

Future<void> DeviceInfoNotifier::clear() {
  return thenOnUi(local_->clear(), this, [this] {
    ++generation_;
    setState(DeviceInfoState::data(std::nullopt));
    settleWaiters();
  });
}

Future<void> DeviceInfoNotifier::update(std::function<DeviceInfoEntity(const DeviceInfoEntity&)> change) {
  return thenOnUi(future(), this, [this, change = std::move(change)](std::optional<DeviceInfoEntity> current) {
    // Without an enrolment there is nothing to change, and the call succeeds without writing.
    if (!current) return readyFuture();
    return save(change(*current));
  });
}

Future<void> DeviceInfoNotifier::setEnvironment(const QString& environment) {
  return update([environment](const DeviceInfoEntity& current) {
    return current.copyWith(std::nullopt, std::nullopt, std::nullopt, environment);
  });
}

Future<void> DeviceInfoNotifier::selectStore(const StoreEntity& store) {
  return update([store](const DeviceInfoEntity& current) {
    // The environment argument is left out, so a store switch keeps the current one.
    return current.copyWith(store.id, store.name, store.address);
  });
}

}  // namespace morvia
