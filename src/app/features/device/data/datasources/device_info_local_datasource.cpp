/*
 * Keeps one device record in a database table and a JSON copy of it in the preferences. Saving and
 * clearing act on the table first and on the copy in the following step; loading reads the table,
 * refreshes the copy from it, and turns to the copy only when there is no row. These later steps
 * run through thenOnUi with this object as context, because the preferences belong to the UI
 * thread. Each use of the preferences is behind a null test, so without them the class works on
 * the table alone.
 */
#include "features/device/data/datasources/device_info_local_datasource.h"

#include "database/app_database.h"
#include "database/daos/device_info_dao.h"
#include "core/providers/future_steps.h"
#include "platform/preferences_service.h"

namespace morvia {

// The DAO is built from the member `*database_`, as the parameter has been moved from by then;
// `database_` must therefore stay declared before `dao_`, and must not be null. The preferences
// are not owned: the QPointer turns null if they are destroyed first.
DeviceInfoLocalDatasource::DeviceInfoLocalDatasource(std::shared_ptr<db::AppDatabase> database,
                                                     platform::PreferencesService* preferences, QObject* parent)
    : QObject(parent),
      database_(std::move(database)),
      dao_(std::make_unique<db::DeviceInfoDao>(*database_)),
      preferences_(preferences) {}

// Defined here because unique_ptr needs the complete DeviceInfoDao to delete it, and the header
// only forward-declares that type.
DeviceInfoLocalDatasource::~DeviceInfoLocalDatasource() = default;

DeviceInfoEntity DeviceInfoLocalDatasource::fromRow(const db::DeviceInfoLocalData& row) {
  DeviceInfoEntity entity;
  entity.id = row.id;
  entity.storeId = row.storeId;
  entity.storeName = row.storeName;
  entity.storeAddress = row.storeAddress;
  entity.name = row.name;
  entity.certFingerprint = row.certFingerprint;
  entity.active = row.active;
  entity.createdAt = row.createdAt;
  entity.lastSeenAt = row.lastSeenAt;
  entity.os = row.os;
  entity.environment = row.environment;
  return entity;
}

// The mirror of fromRow. A new field needs a line in both, or it is lost between a save and the
// next load, and also when the backup restores the row.
db::DeviceInfoLocalCompanion DeviceInfoLocalDatasource::toCompanion(const DeviceInfoEntity& entity) {
  db::DeviceInfoLocalCompanion row;
  row.id = entity.id;
  row.storeId = entity.storeId;
  row.storeName = entity.storeName;
  row.storeAddress = entity.storeAddress;
  row.name = entity.name;
  row.certFingerprint = entity.certFingerprint;
  row.active = entity.active;
  row.createdAt = entity.createdAt;
  row.lastSeenAt = entity.lastSeenAt;  // present: null when absent
  row.os = entity.os;
  row.environment = entity.environment;
  return row;
}

Future<std::optional<DeviceInfoEntity>> DeviceInfoLocalDatasource::load() {
  return thenOnUi(dao_->get(), this,
                  [this](std::optional<db::DeviceInfoLocalData> row) -> Future<std::optional<DeviceInfoEntity>> {
                    // The row wins even when the copy differs, and the copy is overwritten from
                    // it.
                    if (row) {
                      DeviceInfoEntity entity = fromRow(*row);
                      try {
                        writeBackup(entity);
                      } catch (const Failure&) {
                        // Refreshing the spare copy while loading: the store has logged
                        // it, and the record itself was read.
                      }
                      return readyFuture(std::optional<DeviceInfoEntity>(entity));
                    }
                    const std::optional<DeviceInfoEntity> backup = readBackup();
                    if (!backup) return readyFuture(std::optional<DeviceInfoEntity>());
                    // The record is handed out after the save step, so a caller that receives it
                    // finds the row back in the table. The lambda holds its own copy, since the
                    // local is gone by then.
                    return thenOnUi(dao_->save(toCompanion(*backup)), this, [backup] { return backup; });
                  });
}

Future<void> DeviceInfoLocalDatasource::save(const DeviceInfoEntity& entity) {
  // `entity` is captured by copy because the caller's reference may no longer be valid when the
  // database answers. The row is already written if writeBackup throws.
  return thenOnUi(dao_->save(toCompanion(entity)), this, [this, entity] { writeBackup(entity); });
}

Future<void> DeviceInfoLocalDatasource::clear() {
  // The copy has to go as well: if it stayed, the next load would find no row and bring the
  // cleared record back.
  return thenOnUi(dao_->clear(), this, [this](qint64) {
    if (!preferences_) return;
    preferences_->remove(QString::fromLatin1(kBackupKey));
    preferences_->sync();
  });
}

// Throws when the flush fails. load() swallows that Failure, while save() does not catch it.
void DeviceInfoLocalDatasource::writeBackup(const DeviceInfoEntity& entity) {
  if (!preferences_) return;
  preferences_->setValue(QString::fromLatin1(kBackupKey), entity.toJsonText());
  // The table holds the record, but a copy that silently failed would be missed the
  // day the table is lost: the caller hears of it.
  if (!preferences_->flush())
    throw Failure(QStringLiteral("No se pudo guardar la copia de los datos del dispositivo."));
}

std::optional<DeviceInfoEntity> DeviceInfoLocalDatasource::readBackup() const {
  if (!preferences_) return std::nullopt;
  // A missing key and text that cannot be parsed both end as "no backup". Catching everything
  // keeps a damaged copy from making load() fail.
  try {
    const QString key = QString::fromLatin1(kBackupKey);
    if (!preferences_->contains(key)) return std::nullopt;
    return DeviceInfoEntity::fromJsonText(preferences_->string(key));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace morvia
