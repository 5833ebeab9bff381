/*
 * Keeps the published list of a store's locations in step with the server. create() and update()
 * pass their change to thenLoad(), which reads the list back once it succeeds, while reorder()
 * publishes first and asks afterwards. load() and reorder() each take a new number from
 * generation_, and an answer is published only while its number is still the newest.
 */
#include "features/stock/presentation/providers/locations_notifier.h"

#include "core/providers/future_steps.h"

namespace morvia {

Future<void> LocationsNotifier::load(const QString& storeId) {
  const int generation = ++generation_;
  // The default state is loading with no locations, so a list already shown gives way at once.
  setState(LocationsState{});
  return thenOnUi(
      attempt([&] { return repository_->listLocations(storeId, true); }), this,
      [this, generation](QList<LocationEntity> locations) {
        if (generation == generation_) setState(LocationsState::loaded(std::move(locations)));
      },
      [this, generation](const Failure& failure) {
        if (generation == generation_) setState(LocationsState::error(failure.message()));
      });
}

Future<void> LocationsNotifier::thenLoad(QFuture<LocationEntity> change, const QString& storeId) {
  return thenOnUi(std::move(change), this, [this, storeId](const LocationEntity&) { return load(storeId); });
}

Future<void> LocationsNotifier::create(const QString& storeId, const LocationFields& fields) {
  return thenLoad(attempt([&] { return repository_->createLocation(storeId, fields); }), storeId);
}

Future<void> LocationsNotifier::update(const QString& storeId, const QString& id, const LocationFields& fields,
                                        bool active) {
  return thenLoad(attempt([&] { return repository_->updateLocation(id, fields, active); }), storeId);
}

Future<void> LocationsNotifier::reorder(const QString& storeId, const QList<LocationEntity>& moved) {
  // Also outdates a load still under way, whose answer would put the old order back.
  const int generation = ++generation_;
  setState(LocationsState::loaded(moved));
  QStringList ids;
  for (const auto& l : moved) ids.append(l.id);
  return thenOnUi(
      attempt([&] { return repository_->reorderLocations(storeId, ids); }), this,
      [this, generation](QList<LocationEntity> answer) {
        if (generation == generation_) setState(LocationsState::loaded(std::move(answer)));
      },
      [this, storeId](const Failure& failure) {
        // load() turns its own failure into a state, so the throw is reached even when the reload
        // fails.
        return thenOnUi(load(storeId), this, [failure] { throw failure; });
      });
}

}  // namespace morvia
