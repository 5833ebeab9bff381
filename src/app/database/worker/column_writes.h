#pragma once
// Insert, upsert and update statements built from a column map (the present values
// of a change set). The statement text depends only on which columns are present,
// so a batch of change sets of one shape reuses one prepared statement.
#include "database/tables/sql_value.h"
#include "database/worker/sqlite_connection.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace morvia::db {

enum class OnConflict { Fail, Ignore };

// INSERT [OR IGNORE] INTO "t" ("a", "b") VALUES (?, ?); an empty map inserts the
// defaults. Returns the rows changed (0 when ignored).
std::int64_t insertColumns(SqliteConnection& c, std::string_view table, const ColumnMap& values,
                           OnConflict onConflict = OnConflict::Fail);

// INSERT ... ON CONFLICT ("key", ...) DO UPDATE SET "c" = excluded."c" for every
// present column that is not part of the conflict key (DO NOTHING when none is).
std::int64_t upsertColumns(SqliteConnection& c, std::string_view table, const ColumnMap& values,
                           std::initializer_list<std::string_view> conflictKey);

// UPDATE "t" SET "a" = ?, ... WHERE "key" = ?; a map without values runs nothing
// and changes nothing.
std::int64_t updateColumns(SqliteConnection& c, std::string_view table, const ColumnMap& values,
                           std::string_view keyColumn, const SqlValue& key);


}  // namespace morvia::db
