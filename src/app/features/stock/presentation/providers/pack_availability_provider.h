#pragma once
// A pack's availability in this terminal's store: its component rows from the local
// database, each component's product and its stock from the server, all components at
// once; the result is published once, when every component has answered.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/stock/domain/pack_availability.h"

#include <memory>

namespace morvia {

class ProductRepository;
class StockRepository;
namespace db {
class AppDatabase;
}

class PackAvailabilityNotifier : public Notifier<AsyncValue<PackAvailabilityState>> {
 public:
  struct Sources {
    std::shared_ptr<db::AppDatabase> database;
    std::shared_ptr<ProductRepository> products;
    std::shared_ptr<StockRepository> stock;
    QString orgId;
    QString storeId;
  };
  PackAvailabilityNotifier(Sources sources, const QString& packId);

 private:
  void componentsRead(const QList<PackComponentStock>& rows);
  void componentDone(int index, PackComponentStock component);
  void failed(const Failure& failure);

  Sources sources_;
  QList<PackComponentStock> components_;
  int pending_ = 0;
  bool settled_ = false;
};

// One per pack id; the tab that reads it invalidates it when it goes away, and a pull to
// refresh invalidates and reads it again.
extern const FamilyProvider<PackAvailabilityNotifier, QString> packAvailabilityProvider;

}  // namespace morvia
