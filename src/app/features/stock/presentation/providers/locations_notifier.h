#pragma once
// The locations of the store whose editor was shown last, inactive ones included, in
// the server's order. Every change goes to the server at once and the list is read
// back; a reorder shows the new order before the server answers and falls back to the
// server's order when it refuses.
#include "core/providers/notifier.h"
#include "features/stock/domain/store_locations.h"
#include "features/stock/domain/stock_repository.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

struct LocationsState {
  enum class Kind { loading, loaded, error };
  Kind kind = Kind::loading;
  QList<LocationEntity> locations;  // loaded
  QString message;                  // error
  static LocationsState loaded(QList<LocationEntity> l) { return {Kind::loaded, std::move(l), {}}; }
  static LocationsState error(QString m) { return {Kind::error, {}, std::move(m)}; }
  bool operator==(const LocationsState&) const = default;
};

class LocationsNotifier : public Notifier<LocationsState> {
 public:
  explicit LocationsNotifier(std::shared_ptr<StockRepository> repository) : repository_(std::move(repository)) {}

  // Never fails: a refusal becomes the error state. Only the newest load publishes.
  [[nodiscard]] Future<void> load(const QString& storeId);
  // The change, then a load of the store; fails with the change's refusal (no reload then).
  [[nodiscard]] Future<void> create(const QString& storeId, const LocationFields& fields);
  [[nodiscard]] Future<void> update(const QString& storeId, const QString& id, const LocationFields& fields, bool active);
  // Publishes `moved` at once, sends its ids in order and publishes the server's answer;
  // on a refusal reloads the store and fails with the refusal.
  [[nodiscard]] Future<void> reorder(const QString& storeId, const QList<LocationEntity>& moved);

 private:
  [[nodiscard]] Future<void> thenLoad(QFuture<LocationEntity> change, const QString& storeId);

  std::shared_ptr<StockRepository> repository_;
  int generation_ = 0;
};

}  // namespace morvia
