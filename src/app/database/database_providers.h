#pragma once
#include "core/providers/core_providers.h"
#include "core/providers/scope.h"
#include "database/app_database.h"

#include <QtCore/QString>

#include <memory>

namespace morvia::db {

// Where the database file lives. Empty means "pelmar_db.sqlite" in the documents
// folder, looked up on the worker when the file is first opened; tests override it
// with a file of their own.
inline const Provider<QString> databasePathProvider{[](Scope&) { return std::make_shared<QString>(); },
                                                    "databasePathProvider"};

// The one database object of the process. Disposing the provider closes it: the
// watched queries first, then the connection.
inline const Provider<AppDatabase> appDatabaseProvider{
    [](Scope& scope) {
      auto db = std::make_shared<AppDatabase>(*scope.read(databasePathProvider), scope.read(clockProvider));
      scope.onDispose([db] { db->close(); });
      return db;
    },
    "appDatabaseProvider"};

}  // namespace morvia::db
