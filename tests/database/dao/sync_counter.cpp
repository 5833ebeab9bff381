/*
 * Puts a file layer in front of SQLite's default one and notes the writes to logs and the syncs of
 * logs and database files. countSyncs() fills the two method tables and registers the layer; from
 * then on openFile() tags each file by its kind and hands SQLite the counting methods, which
 * forward every call to the file of the layer below. Results gather in process-wide atomics and,
 * for lengths, in a map behind a mutex, since SQLite may work on other threads than the one that
 * calls syncsSoFar() or syncedLength().
 */
#include "sync_counter.h"

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace morvia::db::test {

namespace {

// Besides counting, the addresses of this counter and the next serve as tags: the `syncs` pointer
// of an open file tells whether it is a log or a database.
std::atomic<qint64> logSyncs{0};
std::atomic<qint64> databaseSyncs{0};
std::atomic<qint64> unsyncedLogWrites{0};
std::mutex lengthsMutex;
std::map<std::string, qint64> syncedLengths;  // by file name

sqlite3_vfs* below = nullptr;  // the layer this one passes everything to
// These two tables need static storage, because SQLite keeps pointers to them: to this one once it
// is registered, and to countingIo from every open file.
sqlite3_vfs counting{};
sqlite3_io_methods countingIo{};

// A file of this layer: its own header, then the file of the layer below.
struct CountedFile {
  // Has to stay the first member: SQLite only knows a sqlite3_file pointer, and the casts back to
  // CountedFile rely on both having the same address.
  sqlite3_file base;
  std::atomic<qint64>* syncs;  // null: not counted (temporary files and the like)
  const char* name;            // SQLite keeps it while the file is open
};
// The lower layer's file lies directly behind the CountedFile in the same block of memory. Adding
// 1 skips sizeof(CountedFile) bytes, which matches the size asked for in szOsFile.
sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<CountedFile*>(f) + 1); }
const sqlite3_io_methods& io(sqlite3_file* f) { return *real(f)->pMethods; }

int closeFile(sqlite3_file* f) { return io(f).xClose(real(f)); }
int readFile(sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return io(f).xRead(real(f), out, n, at); }
int writeFile(sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
  // Counted before the write is attempted, so a write that fails is included.
  if (reinterpret_cast<CountedFile*>(f)->syncs == &logSyncs) ++unsyncedLogWrites;
  return io(f).xWrite(real(f), in, n, at);
}
int truncateFile(sqlite3_file* f, sqlite3_int64 size) { return io(f).xTruncate(real(f), size); }
// The real sync runs first. An attempt is counted whatever its result, but only a successful one
// clears the unsynced writes and records a length, because after a failure nothing is known to be
// on disk.
int syncFile(sqlite3_file* f, int flags) {
  auto* syncs = reinterpret_cast<CountedFile*>(f)->syncs;
  const int rc = io(f).xSync(real(f), flags);
  if (!syncs) return rc;
  ++*syncs;
  if (rc != SQLITE_OK) return rc;
  if (syncs == &logSyncs) unsyncedLogWrites = 0;
  sqlite3_int64 length = 0;
  if (const char* name = reinterpret_cast<CountedFile*>(f)->name; name && io(f).xFileSize(real(f), &length) == SQLITE_OK) {
    const std::lock_guard lock(lengthsMutex);
    syncedLengths[name] = length;
  }
  return rc;
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return io(f).xFileSize(real(f), size); }
int lockFile(sqlite3_file* f, int level) { return io(f).xLock(real(f), level); }
int unlockFile(sqlite3_file* f, int level) { return io(f).xUnlock(real(f), level); }
int checkReservedLock(sqlite3_file* f, int* out) { return io(f).xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return io(f).xFileControl(real(f), op, arg); }
int sectorSize(sqlite3_file* f) { return io(f).xSectorSize(real(f)); }
int deviceCharacteristics(sqlite3_file* f) { return io(f).xDeviceCharacteristics(real(f)); }
int shmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return io(f).xShmMap(real(f), region, size, extend, out);
}
int shmLock(sqlite3_file* f, int offset, int n, int flags) { return io(f).xShmLock(real(f), offset, n, flags); }
void shmBarrier(sqlite3_file* f) { io(f).xShmBarrier(real(f)); }
int shmUnmap(sqlite3_file* f, int drop) { return io(f).xShmUnmap(real(f), drop); }
int fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return io(f).xFetch(real(f), at, n, out); }
int unfetch(sqlite3_file* f, sqlite3_int64 at, void* page) { return io(f).xUnfetch(real(f), at, page); }

int openFile(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<CountedFile*>(f);
  // Cleared before anything can fail: SQLite calls xClose on a file whose methods are set, even if
  // the open failed, and that would forward to a file that was never opened.
  file->base.pMethods = nullptr;
  file->syncs = (flags & SQLITE_OPEN_WAL) ? &logSyncs : (flags & SQLITE_OPEN_MAIN_DB) ? &databaseSyncs : nullptr;
  file->name = name;
  const int rc = below->xOpen(below, name, real(f), flags, outFlags);
  // The layer below tells a file it could not open by leaving its methods unset.
  if (real(f)->pMethods) file->base.pMethods = &countingIo;
  return rc;
}

int deleteFile(sqlite3_vfs*, const char* name, int syncDir) { return below->xDelete(below, name, syncDir); }
int accessFile(sqlite3_vfs*, const char* name, int flags, int* out) { return below->xAccess(below, name, flags, out); }
int fullPathname(sqlite3_vfs*, const char* name, int n, char* out) { return below->xFullPathname(below, name, n, out); }
void* dlOpen(sqlite3_vfs*, const char* name) { return below->xDlOpen(below, name); }
void dlError(sqlite3_vfs*, int n, char* out) { below->xDlError(below, n, out); }
void (*dlSym(sqlite3_vfs*, void* lib, const char* name))(void) { return below->xDlSym(below, lib, name); }
void dlClose(sqlite3_vfs*, void* lib) { below->xDlClose(below, lib); }
int randomness(sqlite3_vfs*, int n, char* out) { return below->xRandomness(below, n, out); }
int sleepFor(sqlite3_vfs*, int micros) { return below->xSleep(below, micros); }
int currentTime(sqlite3_vfs*, double* out) { return below->xCurrentTime(below, out); }
// The one forwarded method tested for null here; without it in the layer below, 0 is answered.
int lastError(sqlite3_vfs*, int n, char* out) { return below->xGetLastError ? below->xGetLastError(below, n, out) : 0; }
int currentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return below->xCurrentTimeInt64(below, out); }

}  // namespace

void countSyncs() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Must run only once and before the registration. Afterwards the default layer is `counting`
    // itself, and every forwarded call would end in endless recursion.
    below = sqlite3_vfs_find(nullptr);
    // Filled by position, so the order must be that of SQLite's struct. Version 3 announces the
    // shared-memory methods, which write-ahead logging uses, and the two fetch methods at the end.
    countingIo = {3,        closeFile,  readFile,          writeFile,   truncateFile,
                  syncFile, fileSize,   lockFile,          unlockFile,  checkReservedLock,
                  fileControl, sectorSize, deviceCharacteristics, shmMap, shmLock,
                  shmBarrier, shmUnmap,  fetch,             unfetch};
    counting.iVersion = 2;
    // SQLite allocates this many bytes for each file, which must hold the header and the lower
    // layer's file behind it.
    counting.szOsFile = static_cast<int>(sizeof(CountedFile)) + below->szOsFile;
    counting.mxPathname = below->mxPathname;
    counting.zName = "sync-counter";
    counting.xOpen = openFile;
    counting.xDelete = deleteFile;
    counting.xAccess = accessFile;
    counting.xFullPathname = fullPathname;
    counting.xDlOpen = dlOpen;
    counting.xDlError = dlError;
    counting.xDlSym = dlSym;
    counting.xDlClose = dlClose;
    counting.xRandomness = randomness;
    counting.xSleep = sleepFor;
    counting.xCurrentTime = currentTime;
    counting.xGetLastError = lastError;
    counting.xCurrentTimeInt64 = currentTimeInt64;
    // The 1 makes this layer the default. It comes last, when every field is set, since a file may
    // be opened through it from here on.
    sqlite3_vfs_register(&counting, 1);
  });
}

SyncCounts syncsSoFar() { return {logSyncs.load(), databaseSyncs.load(), unsyncedLogWrites.load()}; }

// The path has to be spelled as SQLite passed it to openFile(), because the lookup is by exact
// text. A log is found under its own file name, not under that of its database.
qint64 syncedLength(const QString& path) {
  const std::lock_guard lock(lengthsMutex);
  const auto found = syncedLengths.find(path.toStdString());
  return found == syncedLengths.end() ? 0 : found->second;
}

}  // namespace morvia::db::test
