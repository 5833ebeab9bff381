#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia {

// A pinned Ed25519 key of the release feed: its id and its 32 raw public-key bytes.
struct PinnedKey {
  QString id;
  QByteArray publicKey;
  bool operator==(const PinnedKey&) const = default;
};

// The name under which the pinned key table is known in messages.
inline constexpr const char* kFeedSigningKeysSource = "feed_signing_keys";

// Reads "keyId:base64;keyId:base64" (blanks around parts ignored), keeping the order.
// An entry without an id, or whose key is not 32 bytes of standard Base64, is left out
// and logged: a half-pinned key must not silently verify nothing.
QList<PinnedKey> parsePinnedKeys(const QString& text);
// The deployment's pinned keys (setting "update_public_keys").
QList<PinnedKey> feedSigningKeys();
QStringList pinnedKeyIds(const QList<PinnedKey>& keys);

}  // namespace morvia
