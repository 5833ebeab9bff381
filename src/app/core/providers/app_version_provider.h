#pragma once
// The application's version text, from its own package information. Read by the
// footer and by the updater status page of the developer tools.
#include "core/providers/async_value.h"
#include "core/providers/platform_providers.h"
#include "core/providers/scope.h"
#include "platform/package_info_service.h"

#include <memory>

namespace morvia {

// The version number as the platform's package information gives it ("0.1.0"); an
// error when the service is not there or gives no version, which the footer treats as
// "unknown".
inline const Provider<AsyncValue<QString>> appVersionProvider{
    [](Scope& scope) {
      auto* info = platformService<platform::PackageInfoService>(scope, platform::service::packageInfo);
      const QString version = info ? info->version().trimmed() : QString();
      if (version.isEmpty())
        return std::make_shared<AsyncValue<QString>>(
            AsyncValue<QString>::error(Failure(QStringLiteral("Versión no disponible"))));
      return std::make_shared<AsyncValue<QString>>(AsyncValue<QString>::data(version));
    },
    "appVersionProvider"};

}  // namespace morvia
