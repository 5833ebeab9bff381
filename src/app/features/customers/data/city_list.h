#pragma once
// The cities that customer addresses and facturas choose from: the local table, by its
// sort order, read once for the process at first use, so a later cities sync shows
// only in a new process. A failed read is not kept: the next reader tries again.
#include "core/providers/scope.h"
#include "features/customers/domain/customer_types.h"

#include <QtCore/QFuture>
#include <QtCore/QList>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
}

class CityList {
 public:
  explicit CityList(std::shared_ptr<db::AppDatabase> database) : database_(std::move(database)) {}
  QFuture<QList<CityEntity>> cities();

 private:
  std::shared_ptr<db::AppDatabase> database_;
  std::optional<QFuture<QList<CityEntity>>> read_;
};

extern const Provider<CityList> citiesProvider;

}  // namespace morvia
