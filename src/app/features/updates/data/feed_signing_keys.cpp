/*
 * Reads the pinned update keys from the UpdatePublicKeys setting, a list of id:base64 entries
 * separated by semicolons. An entry that does not parse is logged and skipped, so the others still
 * count, and an empty setting gives an empty list.
 */
#include "features/updates/data/feed_signing_keys.h"

#include "core/diagnostics/app_logger.h"
#include "core/security/crypto.h"
#include "platform/app_settings.h"

namespace morvia {

QList<PinnedKey> parsePinnedKeys(const QString& text) {
  QList<PinnedKey> keys;
  for (const QString& entry : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    if (entry.trimmed().isEmpty()) continue;
    // Splits at the first colon, so an id cannot contain one.
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    const QString id = colon < 0 ? QString() : entry.left(colon).trimmed();
    const auto key = colon < 0 ? std::nullopt : crypto::decodeBase64Strict(entry.mid(colon + 1).trimmed().toLatin1());
    if (id.isEmpty() || !key || key->size() != 32) {
      AppLogger::warn(QStringLiteral("updates"),
                      QStringLiteral("clave de actualización ignorada (se espera id:base64 de 32 bytes): ") +
                          (id.isEmpty() ? QStringLiteral("(sin id)") : id));
      continue;
    }
    // Order and repeated ids are kept as written; pinnedKeyIds follows the same order.
    keys.append(PinnedKey{id, *key});
  }
  return keys;
}

QList<PinnedKey> feedSigningKeys() { return parsePinnedKeys(AppSettings::value(Setting::UpdatePublicKeys)); }

QStringList pinnedKeyIds(const QList<PinnedKey>& keys) {
  QStringList ids;
  for (const auto& k : keys) ids.append(k.id);
  return ids;
}

}  // namespace morvia
