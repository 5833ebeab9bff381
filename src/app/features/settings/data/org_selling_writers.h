#pragma once
// The two selling settings that the point of sale reads from the local emitter row: each
// writer stores one of them on the server, then the server's answer in the local row, so
// the counter follows at once. A failure of any step reaches the caller; when the local
// write fails the server already holds the new value, which the next settings load or
// configuration pull brings down. Without an emitter row (or an organisation) nothing is
// written locally.
#include "core/providers/scope.h"
#include "features/settings/domain/settings_repository.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
}

class OrgSellsWriter : public QObject {
 public:
  OrgSellsWriter(GetOrgSettings getOrgSettings, UpdateOrgSettings updateOrgSettings,
                 std::shared_ptr<db::AppDatabase> database);

  // Stores `sells` over `base` (read from the server first when not given) and gives the
  // settings the server answered. Writes run one after the other, so two screens that
  // change the sells at the same time leave the server and the local row agreeing.
  [[nodiscard]] Future<OrgSettingsEntity> save(const QString& orgId, OrgSells sells,
                                                std::optional<OrgSettingsEntity> base = std::nullopt);

 private:
  [[nodiscard]] Future<OrgSettingsEntity> write(const QString& orgId, OrgSells sells,
                                                 std::optional<OrgSettingsEntity> base);

  GetOrgSettings getOrgSettings_;
  UpdateOrgSettings updateOrgSettings_;
  std::shared_ptr<db::AppDatabase> database_;
  QFuture<void> lane_;  // settles when the last queued write has finished
};

class PosLayoutWriter : public QObject {
 public:
  PosLayoutWriter(UpdateOrgSettings updateOrgSettings, std::shared_ptr<db::AppDatabase> database);

  // Stores `layout` over `base` and gives the settings the server answered.
  [[nodiscard]] Future<OrgSettingsEntity> save(const QString& orgId, PosLayout layout, const OrgSettingsEntity& base);

 private:
  UpdateOrgSettings updateOrgSettings_;
  std::shared_ptr<db::AppDatabase> database_;
};

extern const Provider<OrgSellsWriter> orgSellsWriterProvider;
extern const Provider<PosLayoutWriter> posLayoutWriterProvider;

}  // namespace morvia
