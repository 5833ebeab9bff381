#pragma once
// The activity codes of the local table for the activity-code picker: read on first use
// and kept, and read again once the activity-code sync has replaced the table, so the
// picker never keeps offering a list the terminal no longer holds.
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"
#include "domain/lookup_sources.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
}

class ActecoCache final : public ActecoCatalog {
 public:
  explicit ActecoCache(std::shared_ptr<db::AppDatabase> database) : database_(std::move(database)) {}

  // Every code, ordered by code. The kept read, unless it failed or `refresh` dropped it.
  [[nodiscard]] Future<QList<ActecoEntity>> all() override;
  // The next `all` reads the table again.
  void refresh() { kept_.reset(); }

 private:
  std::shared_ptr<db::AppDatabase> database_;
  std::optional<QFuture<QList<ActecoEntity>>> kept_;
};

extern const Provider<ActecoCache> actecoProvider;

}  // namespace morvia
