#pragma once
// The one price list that the server assigns to this terminal's store, mirrored into
// the organisation's local price-list rows. A store without a list, or a terminal
// without a device id, has no local list.
#include "features/price_lists/domain/price_list_entities.h"
#include "features/sync_engine/data/stores/watermark_store.h"
#include "features/sync_engine/data/stores/watermark_time.h"
#include "features/sync_engine/domain/runner/syncable.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class ApiClients;
class Clock;
class DeviceInfoLocalDatasource;
namespace db {
class AppDatabase;
struct PriceListItemsCompanion;
}  // namespace db
namespace platform {
class PreferencesService;
}

// One answer of the price-list call with the newest update time of its entries, read
// to the microsecond.
struct PriceListPullAnswer {
  PriceListSyncResult result;
  std::optional<WatermarkTime> newest;
};

using PriceListFetch = std::function<Future<PriceListPullAnswer>(const QString& watermark)>;

class PriceListPuller {
 public:
  // `fetch` is empty when the terminal has no device id.
  PriceListPuller(std::shared_ptr<db::AppDatabase> database, WatermarkStore watermarks, std::shared_ptr<Clock> clock,
                  PriceListFetch fetch);

  [[nodiscard]] Future<SyncOutcome> pull(const QString& orgId);

  static db::PriceListItemsCompanion toCompanion(const QString& orgId, const QString& listId,
                                                 const PriceListEntryDto& entry, const QDateTime& now);

 private:
  [[nodiscard]] Future<SyncOutcome> dropList(const QString& orgId);
  [[nodiscard]] Future<SyncOutcome> apply(const QString& orgId, const PriceListPullAnswer& answer, bool full);

  std::shared_ptr<db::AppDatabase> database_;
  WatermarkStore watermarks_;
  std::shared_ptr<Clock> clock_;
  PriceListFetch fetch_;
  std::shared_ptr<QObject> context_ = std::make_shared<QObject>();
};

// The price-list call for a device (on the server's price-list service).
PriceListFetch priceListFetchFor(std::shared_ptr<const ApiClients> clients, const QString& deviceId);

class PriceListSyncable final : public Syncable {
 public:
  PriceListSyncable(std::shared_ptr<const ApiClients> clients, std::shared_ptr<db::AppDatabase> database,
                    std::shared_ptr<DeviceInfoLocalDatasource> deviceInfo, std::shared_ptr<Clock> clock,
                    std::shared_ptr<platform::PreferencesService> preferences);

  QString entity() const override { return QStringLiteral("price_lists"); }
  [[nodiscard]] Future<SyncOutcome> pull(const QString& orgId) override;

 private:
  std::shared_ptr<const ApiClients> clients_;
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<DeviceInfoLocalDatasource> deviceInfo_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<platform::PreferencesService> preferences_;
  QObject context_;
};

}  // namespace morvia
