#pragma once
// The status lights of the synchronisations (the rows of app_status), for the status
// icon of the title bar.
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "database/app_database.h"
#include "database/daos/device_info_dao.h"
#include "database/database_providers.h"

#include <QtCore/QList>

#include <functional>
#include <memory>

namespace morvia {

using AppStatusRows = QList<db::AppStatusData>;

// Every call starts a watch of all rows: the rows at once, then after every change. A
// watch lasts while someone listens to it, so it ends with the view that reads it.
struct AppStatusFeed {
  std::function<Stream<AppStatusRows>()> watchAll;
};

inline const Provider<AppStatusFeed> appStatusProvider{
    [](Scope& scope) {
      std::weak_ptr<db::AppDatabase> database = scope.read(db::appDatabaseProvider);
      return std::make_shared<AppStatusFeed>(AppStatusFeed{[database]() -> Stream<AppStatusRows> {
        auto db = database.lock();
        return db ? db->appStatusDao().watchAll() : Stream<AppStatusRows>();
      }});
    },
    "appStatusProvider"};

// Whether the status icon is drawn at all; always on.
inline const Provider<bool> appStatusVisibleProvider{[](Scope&) { return std::make_shared<bool>(true); },
                                                     "appStatusVisibleProvider"};

}  // namespace morvia
