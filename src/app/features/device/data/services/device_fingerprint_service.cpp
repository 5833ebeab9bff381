/*
 * Answers with the first identity it can find: the system GUID, the UUID kept in the preferences,
 * or a new UUID stored there. Once a GUID or a stored UUID exists, later calls find it again
 * before anything new is made.
 */
#include "features/device/data/services/device_fingerprint_service.h"

#include "core/providers/failure.h"
#include "platform/preferences_service.h"

#include <QtCore/QUuid>

namespace morvia {

DeviceFingerprintService::DeviceFingerprintService(platform::DeviceInfoService* deviceInfo,
                                                   platform::PreferencesService* preferences)
    : deviceInfo_(deviceInfo), preferences_(preferences) {}

QString DeviceFingerprintService::getFingerprint() const {
  // A QPointer turns null when its service is destroyed, so a vanished service counts as one
  // without a GUID.
  if (deviceInfo_) {
    const QString guid = deviceInfo_->systemGuid();
    if (!guid.isEmpty()) return guid;
  }
  if (!preferences_) throw Failure(QStringLiteral("No se pudo obtener la huella del equipo."));
  const QString key = QString::fromLatin1(kFallbackKey);
  const QString stored = preferences_->string(key);
  if (!stored.isEmpty()) return stored;
  const QString fallback = QUuid::createUuid().toString(QUuid::WithoutBraces);
  preferences_->setValue(key, fallback);
  // An identity that is not kept would change at the next start.
  if (!preferences_->flush()) throw Failure(QStringLiteral("No se pudo obtener la huella del equipo."));
  return fallback;
}

}  // namespace morvia
