#pragma once
// Which signing certificate is active, with its holder and validity, mirrored into the
// organisation's emitter row together with this device's signing material sealed by
// the device-key vault. Only the current organisation keeps material on the machine.
#include "features/sync_engine/data/stores/watermark_store.h"
#include "features/sync_engine/domain/runner/syncable.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <memory>

namespace morvia {

class Clock;
class DeviceInfoLocalDatasource;
class SigningMaterialVault;
class SiiGrpcDatasource;
namespace db {
class AppDatabase;
}
namespace platform {
class PreferencesService;
}

class CertSyncable final : public Syncable {
 public:
  CertSyncable(std::shared_ptr<SiiGrpcDatasource> sii, std::shared_ptr<db::AppDatabase> database,
               std::shared_ptr<SigningMaterialVault> vault, std::shared_ptr<DeviceInfoLocalDatasource> deviceInfo,
               std::shared_ptr<Clock> clock, std::shared_ptr<platform::PreferencesService> preferences);

  QString entity() const override { return QStringLiteral("sii_cert"); }
  [[nodiscard]] Future<SyncOutcome> pull(const QString& orgId) override;

 private:
  [[nodiscard]] Future<SyncOutcome> fetchAndStore(const QString& orgId, const QString& watermark);
  [[nodiscard]] Future<void> clearMaterial(const QString& orgId);

  std::shared_ptr<SiiGrpcDatasource> sii_;
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<SigningMaterialVault> vault_;
  std::shared_ptr<DeviceInfoLocalDatasource> deviceInfo_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<platform::PreferencesService> preferences_;
  WatermarkStore watermarks_;
  QObject context_;
};

}  // namespace morvia
