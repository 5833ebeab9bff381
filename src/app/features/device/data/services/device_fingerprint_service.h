#pragma once
#include "core/providers/scope.h"
#include "platform/device_info_service.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <stdexcept>

namespace morvia::platform {
class PreferencesService;
}

namespace morvia {

// The platform's device-information service. The registry owns it: start-up binds this
// provider with a non-owning pointer; tests bind their own. Reading it unbound is a
// wiring error.
inline const Provider<platform::DeviceInfoService> deviceInfoServiceProvider{
    [](Scope&) -> std::shared_ptr<platform::DeviceInfoService> {
      throw std::logic_error("deviceInfoServiceProvider: bind it to the platform device-information service at start-up");
    },
    "deviceInfoServiceProvider"};

// The machine's fingerprint sent at enrolment: the platform's system GUID, or else a
// random UUID made once and kept under "device_fingerprint_fallback".
class DeviceFingerprintService {
 public:
  static constexpr const char* kFallbackKey = "device_fingerprint_fallback";

  DeviceFingerprintService(platform::DeviceInfoService* deviceInfo, platform::PreferencesService* preferences);

  // Throws a Failure when neither the platform nor the preference store can answer.
  QString getFingerprint() const;

 private:
  QPointer<platform::DeviceInfoService> deviceInfo_;
  QPointer<platform::PreferencesService> preferences_;
};

}  // namespace morvia
