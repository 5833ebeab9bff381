#pragma once
// The developer tools: their pages (reached once the tools are unlocked in this run) and
// the home card that then ends the administration group.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap devToolsFeatureMap() {
  return {
      {
          pageRoute("/dev", "DevToolsHomePage", "Dev Tools", "", PageKind::Fade),
          pageRoute("/dev/updates", "UpdaterStatusPage", "Actualizaciones", "", PageKind::Fade),
          pageRoute("/dev/logs", "AppLogsPage", "Registros", "", PageKind::Fade),
          pageRoute("/dev/db", "DbLocalToolsPage", "Base de datos local", "", PageKind::Fade),
          pageRoute("/dev/db/table", "DbTableViewPage", "Tabla"),
      },
      {},
      {},
      {homeCard("dev", "developer_mode", "Dev Tools", "Herramientas de desarrollo", "/dev", HomeGroup::Administration,
                1000, CardLanding::Route, true)},
  };
}

}  // namespace morvia
