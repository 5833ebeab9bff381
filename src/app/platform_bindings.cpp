/*
 * Puts the services found in the registry behind the scope's providers, so that their readers need
 * not look them up by name. The services stay owned by the registry's side and are shared without
 * ownership. The session and theme data sources are bound as factories around the preference
 * service, while the other entries are plain values.
 */
#include "platform_bindings.h"

#include "core/providers/platform_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/security/security_providers.h"
#include "core/session/session_local_datasource.h"
#include "core/theme/theme_provider.h"
#include "features/device/data/services/device_fingerprint_service.h"
#include "platform/device_info_service.h"
#include "platform/platform_registry.h"
#include "platform/preferences_service.h"
#include "platform/secure_storage_service.h"

#include <QtCore/QPointer>

namespace morvia {

void bindPlatformServices(Scope& scope, platform::PlatformRegistry* registry) {
  scope.overrideValue(platformRegistryProvider, unowned(registry));
  auto* preferences = registry->get<platform::PreferencesService>(QString::fromLatin1(platform::service::preferences));
  // The QPointer turns null when the preference service is destroyed, and the getter below asks it
  // on each call instead of keeping an address.
  QPointer<platform::PreferencesService> prefs(preferences);
  scope.overrideFactory(sessionLocalDatasourceProvider, Provider<SessionLocalDatasource>::Factory([prefs](Scope&) {
                          return std::make_shared<SessionLocalDatasource>([prefs] { return prefs.data(); });
                        }));
  scope.overrideFactory(themeModeDatasourceProvider, Provider<ThemeModeLocalDatasource>::Factory([preferences](Scope&) {
                          return std::make_shared<ThemeModeLocalDatasource>(preferences);
                        }));
  auto* secure = registry->get<platform::SecureStorageService>(QString::fromLatin1(platform::service::secureStorage));
  // A service the registry does not have is bound as a null pointer, so readers must check the
  // value before using it.
  scope.overrideValue(secureStorageServiceProvider, secure ? unowned(secure) : nullptr);
  scope.overrideValue(preferencesServiceProvider, preferences ? unowned(preferences) : nullptr);
  auto* deviceInfo = registry->get<platform::DeviceInfoService>(QString::fromLatin1(platform::service::deviceInfo));
  scope.overrideValue(deviceInfoServiceProvider, deviceInfo ? unowned(deviceInfo) : nullptr);
}

}  // namespace morvia
