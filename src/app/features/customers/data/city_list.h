#pragma once
// The cities that customer addresses and facturas choose from: the local table, by its
// sort order, read once for the process at first use, so a later cities sync shows
// only in a new process. A failed read is not kept: the next reader tries again.
#include "core/providers/scope.h"
#include "features/customers/domain/customer_types.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
}

class CityList {
 public:
  using Read = std::function<Future<QList<CityEntity>>()>;

  explicit CityList(Read read) : read_(std::move(read)) {}
  // The list over the local cities table.
  static std::shared_ptr<CityList> fromDatabase(std::shared_ptr<db::AppDatabase> database);

  [[nodiscard]] Future<QList<CityEntity>> cities();

 private:
  Read read_;
  std::optional<QFuture<QList<CityEntity>>> cities_;
};

extern const Provider<CityList> citiesProvider;

}  // namespace morvia
