/*
 * Reads, stores and removes one text per organisation, under a key whose entity part is fixed when
 * the store is built. The text is not parsed here, so its microseconds and zone mark stay as
 * given.
 */
#include "features/sync_engine/data/stores/watermark_store.h"

#include "platform/preferences_service.h"

namespace morvia {

WatermarkStore::WatermarkStore(platform::PreferencesService& preferences, const QString& entity)
    : preferences_(&preferences), prefix_(entity + QStringLiteral("_last_update_at_")) {}

std::optional<QString> WatermarkStore::read(const QString& orgId) const {
  const QString k = key(orgId);
  if (!preferences_->contains(k)) return std::nullopt;
  QString text = preferences_->string(k);
  // An empty text gives the same answer as an absent key.
  if (text.isEmpty()) return std::nullopt;
  return text;
}

void WatermarkStore::write(const QString& orgId, const QString& text) { preferences_->setValue(key(orgId), text); }

void WatermarkStore::reset(const QString& orgId) { preferences_->remove(key(orgId)); }

}  // namespace morvia
