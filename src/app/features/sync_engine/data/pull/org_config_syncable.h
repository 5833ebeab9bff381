#pragma once
// The organisation's emitter and selling settings mirrored into its local emitter row.
// Only the settings columns are written: the certificate columns keep their values.
#include "features/sync_engine/data/stores/watermark_store.h"
#include "features/sync_engine/domain/runner/syncable.h"
#include "platform/future.h"

#include <QtCore/QObject>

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

class OrgConfigSyncable final : public Syncable {
 public:
  OrgConfigSyncable(std::shared_ptr<const ApiClients> clients, std::shared_ptr<db::AppDatabase> database,
                    std::shared_ptr<Clock> clock, std::shared_ptr<platform::PreferencesService> preferences);

  QString entity() const override { return QStringLiteral("org_config"); }
  [[nodiscard]] Future<SyncOutcome> pull(const QString& orgId) override;

 private:
  std::shared_ptr<const ApiClients> clients_;
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<platform::PreferencesService> preferences_;
  WatermarkStore watermarks_;
  QObject context_;
};

}  // namespace morvia
