#pragma once
// The syncs SQLite asks of the files it opens, counted by a file layer put in front of
// the default one: what a commit really costs on disk, read without any timing.
#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace morvia::db::test {

struct SyncCounts {
  qint64 log = 0;       // of write-ahead logs: one per durable commit
  qint64 database = 0;  // of database files: checkpoints
  qint64 unsyncedLogWrites = 0;  // writes to a log since its last sync: what a power cut may lose
  friend bool operator==(const SyncCounts&, const SyncCounts&) = default;
};

// Makes the counting layer the default one; files opened before keep the layer they had,
// so call it before the database object opens its file. Safe to call again.
void countSyncs();
// The syncs counted since countSyncs(), over every file of the process.
SyncCounts syncsSoFar();
// How long the file was at its last sync (0 before any): what of a log a power cut
// leaves on disk, as long as no checkpoint has started it over.
qint64 syncedLength(const QString& path);

}  // namespace morvia::db::test
