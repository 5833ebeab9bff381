#pragma once
#include "features/device/domain/entities/device_info_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <optional>

namespace morvia::db {
class AppDatabase;
class DeviceInfoDao;
struct DeviceInfoLocalData;
struct DeviceInfoLocalCompanion;
}  // namespace morvia::db
namespace morvia::platform {
class PreferencesService;
}

namespace morvia {

// The enrolment record: the one row of device_info_local, with a JSON copy under
// "device_info_backup" that brings the row back when the table has lost it. The backup
// is best effort: a write or removal that fails is ignored, one that cannot be read
// counts as none. Used from the UI thread, which owns the preference store.
class DeviceInfoLocalDatasource : public QObject {
 public:
  static constexpr const char* kBackupKey = "device_info_backup";

  DeviceInfoLocalDatasource(std::shared_ptr<db::AppDatabase> database, platform::PreferencesService* preferences,
                            QObject* parent = nullptr);
  ~DeviceInfoLocalDatasource() override;

  // The row (rewriting the backup from it); else the backup, saved back into the table;
  // else none.
  [[nodiscard]] Future<std::optional<DeviceInfoEntity>> load();
  // Replaces the row, then rewrites the backup.
  [[nodiscard]] Future<void> save(const DeviceInfoEntity& entity);
  // Deletes the row, then removes the backup.
  [[nodiscard]] Future<void> clear();

  static DeviceInfoEntity fromRow(const db::DeviceInfoLocalData& row);
  static db::DeviceInfoLocalCompanion toCompanion(const DeviceInfoEntity& entity);

 private:
  void writeBackup(const DeviceInfoEntity& entity);
  std::optional<DeviceInfoEntity> readBackup() const;

  std::shared_ptr<db::AppDatabase> database_;
  std::unique_ptr<db::DeviceInfoDao> dao_;
  QPointer<platform::PreferencesService> preferences_;
};

}  // namespace morvia
