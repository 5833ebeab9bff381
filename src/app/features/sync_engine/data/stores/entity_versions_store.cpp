/*
 * Keeps one number per entity and organisation in the preference store, with both names in the key
 * so that organisations do not overwrite each other's versions. Writing and reading must agree on
 * that key, so both build it through key().
 */
#include "features/sync_engine/data/stores/entity_versions_store.h"

#include "platform/preferences_service.h"

namespace morvia {

QString EntityVersionsStore::key(const QString& entity, const QString& orgId) {
  return QStringLiteral("sync_version_") + entity + QLatin1Char('_') + orgId;
}

void EntityVersionsStore::write(const QString& entity, const QString& orgId, int64_t version) {
  preferences_->setValue(key(entity, orgId), QVariant::fromValue<qlonglong>(version));
}

QList<std::pair<QString, int64_t>> EntityVersionsStore::readAll(const QStringList& entities,
                                                                const QString& orgId) const {
  QList<std::pair<QString, int64_t>> versions;
  for (const QString& entity : entities) {
    const QString k = key(entity, orgId);
    // Left out rather than given as 0, so the caller can tell a missing version from version 0.
    if (!preferences_->contains(k)) continue;
    bool ok = false;
    const qlonglong version = preferences_->value(k).toLongLong(&ok);
    // A value that is not a whole number was not written here: treat it as absent.
    if (ok) versions.append({entity, static_cast<int64_t>(version)});
  }
  return versions;
}

}  // namespace morvia
