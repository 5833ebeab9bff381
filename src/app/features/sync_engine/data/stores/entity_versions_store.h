#pragma once
// The entity version that the change stream announced and that was last applied, per
// entity and organisation, under "sync_version_<entity>_<orgId>".
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <utility>

namespace morvia {
namespace platform {
class PreferencesService;
}

class EntityVersionsStore {
 public:
  explicit EntityVersionsStore(platform::PreferencesService& preferences) : preferences_(&preferences) {}

  static QString key(const QString& entity, const QString& orgId);

  void write(const QString& entity, const QString& orgId, int64_t version);
  // The stored versions of `entities`, in their order; entities without one are left out.
  QList<std::pair<QString, int64_t>> readAll(const QStringList& entities, const QString& orgId) const;

 private:
  platform::PreferencesService* preferences_;
};

}  // namespace morvia
