#pragma once
// Creation of a new file at the current schema version, its indexes and seed rows,
// and the opening check that creates or upgrades a file before its first statement.
#include "database/worker/sqlite_connection.h"

#include <optional>

namespace morvia::db {

inline constexpr int kSchemaVersion = 56;

// Runs on a freshly opened connection, before any other statement. A file without
// schema (user version 0) is created; an older one is upgraded. Either runs together
// with its user_version write in one transaction, so a failure leaves the file as it
// was and the next opening starts over. A file of a newer version is left at its own
// version, untouched. Files of this version get the product search index when they
// lack it.
void prepareSchema(SqliteConnection& c);

// The creation step: every table in creation order, their indexes, the seeds.
void createSchema(SqliteConnection& c);

// Index groups shared with the upgrade steps.
void createV1Indexes(SqliteConnection& c);
void createV2Indexes(SqliteConnection& c);
void createV3Indexes(SqliteConnection& c);
void createV54Indexes(SqliteConnection& c);

// Seeds, each insert-or-ignore: existing rows are never changed.
void seedParameters(SqliteConnection& c);
void seedPaymentKinds(SqliteConnection& c);
void seedCities(SqliteConnection& c);

// The trigram index over the products' folded search text (`products_fts`), created and
// filled when the file lacks it. Triggers on `products` keep it in step with every write,
// whoever makes it; it sits beside the versioned schema and does not change its version.
void ensureProductSearchIndex(SqliteConnection& c);
bool hasProductSearchIndex(SqliteConnection& c);

// Many rows written into `products` in one transaction are indexed together at its end,
// in one statement, instead of row by row through the triggers (a third of a large
// pull's time). Begin and end run in the same transaction: a transaction that fails in
// between is rolled back with the triggers' change, and the index stays whole. Between
// the two, rows may be inserted and updated, not deleted. Begin gives none when the file
// has no search index (end then does nothing).
std::optional<qint64> beginBulkProductIndexing(SqliteConnection& c);
void endBulkProductIndexing(SqliteConnection& c, std::optional<qint64> bound);

// The upgrade steps from `from` to `to` (migrations.cpp).
void upgradeSchema(SqliteConnection& c, int from, int to);

}  // namespace morvia::db
