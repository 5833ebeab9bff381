#include "database/worker/sqlite_connection.h"

#include "core/diagnostics/private_files.h"

#include <sqlite3.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

namespace morvia::db {

namespace {
// How long a statement waits for another connection's lock before failing as busy.
constexpr int kBusyTimeoutMs = 5000;
}  // namespace

DatabaseError::DatabaseError(int sqliteCode, const QString& sqliteMessage, const QString& sql)
    : Failure(QStringLiteral("Error en la base de datos local"), sqliteCode,
              sql.isEmpty() ? sqliteMessage : sqliteMessage + QStringLiteral(" [") + sql + QStringLiteral("]")),
      sqliteCode_(sqliteCode),
      sqliteMessage_(sqliteMessage) {}

QString jsonList(const QStringList& values) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

// ---------------------------------------------------------------- Statement

Statement::Statement(SqliteConnection* owner, sqlite3_stmt* stmt, bool cached)
    : owner_(owner), stmt_(stmt), cached_(cached) {}

Statement::Statement(Statement&& other) noexcept
    : owner_(other.owner_), stmt_(other.stmt_), cached_(other.cached_) {
  other.stmt_ = nullptr;
}

QString Statement::sql() const { return stmt_ ? QString::fromUtf8(sqlite3_sql(stmt_)) : QString(); }

Statement::~Statement() {
  if (stmt_) owner_->giveBack(stmt_, cached_);
}

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) owner_->fail(rc, sql());
}

Statement& Statement::bindNull(int index) {
  check(sqlite3_bind_null(stmt_, index));
  return *this;
}

Statement& Statement::bindInt64(int index, std::int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, double value) {
  check(sqlite3_bind_double(stmt_, index, value));
  return *this;
}

Statement& Statement::bind(int index, const QString& value) {
  if (value.isNull()) {
    // A null QString is still a text: an empty one, never SQL NULL.
    check(sqlite3_bind_text(stmt_, index, "", 0, SQLITE_STATIC));
    return *this;
  }
  const QByteArray utf8 = value.toUtf8();
  check(sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::bind(int index, const QByteArray& value) {
  check(sqlite3_bind_blob(stmt_, index, value.constData(), static_cast<int>(value.size()), SQLITE_TRANSIENT));
  return *this;
}

Statement& Statement::bind(int index, const SqlValue& value) {
  check(bindSqlValue(stmt_, index, value));
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  owner_->fail(rc, sql());
}

std::int64_t Statement::run() {
  while (step()) {
  }
  return owner_->changes();
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int col) const { return QString::fromUtf8(sqlite3_column_name(stmt_, col)); }

bool Statement::isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

std::int64_t Statement::int64(int col) const { return sqlite3_column_int64(stmt_, col); }

double Statement::real(int col) const { return sqlite3_column_double(stmt_, col); }

QString Statement::text(int col) const {
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  const int size = sqlite3_column_bytes(stmt_, col);
  if (!data) return QString(QLatin1String(""));
  return QString::fromUtf8(data, size);
}

std::optional<QString> Statement::optText(int col) const {
  if (isNull(col)) return std::nullopt;
  return text(col);
}

std::optional<std::int64_t> Statement::optInt64(int col) const {
  if (isNull(col)) return std::nullopt;
  return int64(col);
}

SqlValue Statement::raw(int col) const { return columnSqlValue(stmt_, col); }

RawRow Statement::rawRow() const {
  RawRow row;
  const int n = columnCount();
  row.reserve(n);
  for (int i = 0; i < n; ++i) row.emplace_back(columnName(i), raw(i));
  return row;
}

// ---------------------------------------------------------------- SqliteConnection

SqliteConnection::SqliteConnection(const QString& path) : path_(path) {
  // The file holds sales, customers and the sealed certificate: 0600, in a folder made
  // 0700 when this creates it (an existing folder, e.g. the documents folder, is left as
  // it is). SQLite gives its journal files the database file's mode.
  const bool onDisk = !path.isEmpty() && path != QLatin1String(":memory:") && !path.startsWith(QLatin1String("file:"));
  if (onDisk) makePrivateFile(path);
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    const QString message = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw DatabaseError(rc, message + QStringLiteral(" (") + path + QStringLiteral(")"));
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another connection's short write lock is waited for instead of failing at once.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // A completed sale is acknowledged only once its commit is on disk: synchronous FULL.
  // In WAL a durable commit is one append and one sync instead of the rollback journal's
  // several (measured at about a quarter of the cost here), and readers never wait for it.
  if (onDisk) {
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    sqlite3_stmt* mode = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK && sqlite3_step(mode) == SQLITE_ROW)
      wal_ = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0))) == "wal";
    sqlite3_finalize(mode);
    // Reads map the file instead of copying each page through a read call: a search that
    // finds thousands of products among a million reads as many scattered pages.
    sqlite3_exec(db_, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr);
  }
}

SqliteConnection::~SqliteConnection() {
  for (auto& entry : lru_) sqlite3_finalize(entry.stmt);
  lru_.clear();
  cache_.clear();
  entryOf_.clear();
  sqlite3_close_v2(db_);
}

void SqliteConnection::fail(int rc, const QString& sql) const {
  const QString message = QString::fromUtf8(sqlite3_errmsg(db_));
  throw DatabaseError(rc, message.isEmpty() ? QString::fromUtf8(sqlite3_errstr(rc)) : message, sql);
}

Statement SqliteConnection::prepare(const QString& sql) { return prepare(sql.toStdString()); }

namespace {
sqlite3_stmt* prepareRaw(SqliteConnection& c, const std::string& sqlUtf8, bool persistent) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(c.handle(), sqlUtf8.c_str(), static_cast<int>(sqlUtf8.size()),
                                    persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
  const QString sql = QString::fromStdString(sqlUtf8);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    c.fail(rc, sql);
  }
  if (!stmt) throw DatabaseError(SQLITE_MISUSE, QStringLiteral("empty statement"), sql);
  return stmt;
}
}  // namespace

Statement SqliteConnection::prepare(const std::string& sqlUtf8) {
  auto it = cache_.find(std::string_view(sqlUtf8));
  if (it != cache_.end()) {
    Lru::iterator entry = it->second;
    if (!entry->inUse) {
      entry->inUse = true;
      lru_.splice(lru_.begin(), lru_, entry);
      return Statement(this, entry->stmt, true);
    }
    // The cached one is busy (a nested use of the same text): one for this use only.
    return Statement(this, prepareRaw(*this, sqlUtf8, false), false);
  }
  sqlite3_stmt* stmt = prepareRaw(*this, sqlUtf8, true);
  evictIfFull();
  lru_.push_front(CacheEntry{sqlUtf8, stmt, true});
  cache_.emplace(std::string_view(lru_.front().sql), lru_.begin());
  entryOf_.emplace(stmt, lru_.begin());
  return Statement(this, stmt, true);
}

Statement SqliteConnection::prepareOnce(const QString& sql) {
  return Statement(this, prepareRaw(*this, sql.toStdString(), false), false);
}

void SqliteConnection::evictIfFull() {
  if (lru_.size() < statementCacheCapacity) return;
  // The least recently used entry that nobody is stepping through right now.
  for (auto it = lru_.end(); it != lru_.begin();) {
    --it;
    if (it->inUse) continue;
    cache_.erase(std::string_view(it->sql));
    entryOf_.erase(it->stmt);
    sqlite3_finalize(it->stmt);
    lru_.erase(it);
    return;
  }
}

int SqliteConnection::preparedStatementCount() const {
  int n = 0;
  for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) ++n;
  return n;
}

void SqliteConnection::giveBack(sqlite3_stmt* stmt, bool cached) {
  if (!cached) {
    sqlite3_finalize(stmt);
    return;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (auto e = entryOf_.find(stmt); e != entryOf_.end()) e->second->inUse = false;
}

void SqliteConnection::exec(const QString& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_free(error);
    throw DatabaseError(rc, message, sql);
  }
}

std::int64_t SqliteConnection::changes() const { return sqlite3_changes64(db_); }

std::int64_t SqliteConnection::totalChanges() const { return sqlite3_total_changes64(db_); }

std::int64_t SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

void SqliteConnection::setCommitSync(bool on) {
  exec(on ? QStringLiteral("PRAGMA synchronous=FULL") : QStringLiteral("PRAGMA synchronous=NORMAL"));
  commitSync_ = on;
}

void SqliteConnection::leftUnsynced(const QSet<QString>& tables) {
  unsynced_ = true;
  unsyncedTables_.unite(tables);
}

QSet<QString> SqliteConnection::logSynced() {
  unsynced_ = false;
  return std::exchange(unsyncedTables_, {});
}

QSet<QString> SqliteConnection::syncLog() {
  if (!unsynced_) return {};
  // The log's own file, as SQLite holds it open: its sync is the one a synced COMMIT does.
  sqlite3_file* log = nullptr;
  const int found = sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log);
  if (found == SQLITE_OK && log && log->pMethods) {
    const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    if (rc != SQLITE_OK) throw DatabaseError(rc, QString::fromUtf8(sqlite3_errstr(rc)), QStringLiteral("sync of the log"));
  }
  return logSynced();
}

int SqliteConnection::userVersion() {
  Statement st = prepare(QStringLiteral("PRAGMA user_version"));
  return st.step() ? static_cast<int>(st.int64(0)) : 0;
}

void SqliteConnection::setUserVersion(int version) {
  // PRAGMA takes no bound parameters; the value is an integer we produce ourselves.
  exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

}  // namespace morvia::db
