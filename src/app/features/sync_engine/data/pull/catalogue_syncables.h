#pragma once
// The five catalogue entities pulled by watermark: brands, products (with their pack
// components), services, customers and promotions (with their rules and targets).
#include "features/sync_engine/data/pull/sliced_write.h"
#include "features/sync_engine/domain/runner/syncable.h"

#include <memory>

namespace morvia {

class ApiClients;
class Clock;
namespace db {
class AppDatabase;
}
namespace platform {
class PreferencesService;
}

// What the catalogue pulls are built from: the server, the local database, the clock
// that stamps rows received without a time, the preference store of watermarks, and how
// a large pull (the products) is cut into transactions (none: the default slices).
struct CatalogueSyncDeps {
  std::shared_ptr<const ApiClients> clients;
  std::shared_ptr<db::AppDatabase> database;
  std::shared_ptr<Clock> clock;
  std::shared_ptr<platform::PreferencesService> preferences;
  std::shared_ptr<const PullSlicing> slicing = nullptr;
};

std::shared_ptr<Syncable> makeBrandsSyncable(const CatalogueSyncDeps& deps);
std::shared_ptr<Syncable> makeProductsSyncable(const CatalogueSyncDeps& deps);
std::shared_ptr<Syncable> makeServicesSyncable(const CatalogueSyncDeps& deps);
std::shared_ptr<Syncable> makeCustomersSyncable(const CatalogueSyncDeps& deps);
std::shared_ptr<Syncable> makePromotionsSyncable(const CatalogueSyncDeps& deps);

}  // namespace morvia
