#pragma once
// The one SQLite connection of the database worker and its prepared statements.
// Everything here runs on the worker thread only; nothing is thread-safe on purpose.
#include "core/providers/failure.h"
#include "database/tables/column_kind.h"
#include "database/tables/sql_value.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <concepts>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace morvia::db {

// A failure reported by SQLite. The message is the user's text; the detail keeps
// SQLite's own words and the statement, for the log.
class DatabaseError : public Failure {
 public:
  DatabaseError(int sqliteCode, const QString& sqliteMessage, const QString& sql = {});
  int sqliteCode() const { return sqliteCode_; }
  const QString& sqliteMessage() const { return sqliteMessage_; }

 private:
  int sqliteCode_;
  QString sqliteMessage_;
};

// " IN (SELECT value FROM json_each(?))": the tail of a filter on an id list, bound
// with jsonList(ids) as one parameter.
inline constexpr const char* inIdList = " IN (SELECT value FROM json_each(?))";
// The texts as one JSON array, for a parameter read with json_each.
QString jsonList(const QStringList& values);

// One result row of a raw select: column names with their values, in result order.
using RawRow = std::vector<std::pair<QString, SqlValue>>;

class SqliteConnection;

// A prepared statement borrowed from the connection's cache for one use. Binding
// indexes start at 1, result columns at 0 (SQLite's own convention). The statement
// is reset and its bindings cleared when the handle goes away.
class Statement {
 public:
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  Statement& bindNull(int index);
  Statement& bindInt64(int index, std::int64_t value);
  template <std::integral I>
    requires(!std::same_as<I, bool>)
  Statement& bind(int index, I value) {
    return bindInt64(index, static_cast<std::int64_t>(value));
  }
  Statement& bind(int index, double value);
  Statement& bind(int index, bool value) { return bindInt64(index, value ? 1 : 0); }
  Statement& bind(int index, const QString& value);
  Statement& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
  Statement& bind(int index, const QByteArray& value);
  // Whole seconds since the epoch (the schema's date-time form); invalid is NULL.
  Statement& bind(int index, const QDateTime& value) { return bind(index, dateTimeToSql(value)); }
  Statement& bind(int index, const SqlValue& value);
  template <class T>
  Statement& bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bindNull(index);
  }
  // Binds each element in order from `first`; returns the next free index.
  template <class List>
  int bindList(int first, const List& values) {
    for (const auto& v : values) bind(first++, v);
    return first;
  }
  Statement& bind(int index, std::nullopt_t) { return bindNull(index); }

  // Binds every argument in order, from index 1.
  template <class... Args>
  Statement& bindAll(const Args&... args) {
    int i = 0;
    (bind(++i, args), ...);
    return *this;
  }

  // Steps once; true while a row is available.
  bool step();
  // Runs the statement to its end, ignoring rows; returns the rows changed.
  std::int64_t run();

  int columnCount() const;
  QString columnName(int col) const;
  bool isNull(int col) const;
  std::int64_t int64(int col) const;
  double real(int col) const;
  QString text(int col) const;
  bool boolean(int col) const { return int64(col) != 0; }
  QDateTime dateTime(int col) const { return dateTimeFromSeconds(int64(col)); }
  std::optional<QString> optText(int col) const;
  std::optional<std::int64_t> optInt64(int col) const;
  SqlValue raw(int col) const;
  RawRow rawRow() const;

  sqlite3_stmt* handle() const { return stmt_; }
  // The statement's text, as SQLite keeps it (for messages only).
  QString sql() const;

 private:
  friend class SqliteConnection;
  Statement(SqliteConnection* owner, sqlite3_stmt* stmt, bool cached);
  void check(int rc) const;

  SqliteConnection* owner_;
  sqlite3_stmt* stmt_;
  bool cached_;
};

// The open database file. Statements are prepared once and kept (keyed by their
// text) in a cache of at most `statementCacheCapacity` entries; the least recently
// used one that is not in use is finalized when a new text needs room. A statement
// that is still in use when the same text is asked for again (a nested read of the
// same query) gets a fresh one for that use. Texts that come from outside the program
// (the developer tools' raw statements) go through prepareOnce and are never kept.
// Id lists are bound as one JSON array parameter (inIdList, jsonList) so that one
// statement text serves lists of every length.
class SqliteConnection {
 public:
  // Opens (and creates, when missing) the file. Throws DatabaseError.
  explicit SqliteConnection(const QString& path);
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection();

  static constexpr std::size_t statementCacheCapacity = 200;

  Statement prepare(const QString& sql);
  // The same, for statement text already in UTF-8 (the hot write paths).
  Statement prepare(const std::string& sqlUtf8);
  // A statement prepared for this one use and finalized after it (raw texts).
  Statement prepareOnce(const QString& sql);
  // Runs one or more statements without parameters (schema statements, BEGIN/COMMIT).
  void exec(const QString& sql);
  // Runs one statement with the given arguments; returns the rows changed.
  template <class... Args>
  std::int64_t execute(const QString& sql, const Args&... args) {
    return prepare(sql).bindAll(args...).run();
  }
  // Runs one query with the given arguments and reads every row with `read`.
  template <class Read, class... Args>
  auto query(const QString& sql, Read read, const Args&... args) {
    Statement st = prepare(sql);
    st.bindAll(args...);
    std::vector<decltype(read(st))> out;
    while (st.step()) out.push_back(read(st));
    return out;
  }
  // The first row read with `read`, or nothing.
  template <class Read, class... Args>
  auto queryOne(const QString& sql, Read read, const Args&... args) {
    Statement st = prepare(sql);
    st.bindAll(args...);
    std::optional<decltype(read(st))> out;
    if (st.step()) out = read(st);
    return out;
  }

  // Statements kept in the cache, and statements SQLite holds prepared on this
  // connection right now (cached ones plus those being used).
  std::size_t cachedStatementCount() const { return cache_.size(); }
  int preparedStatementCount() const;

  std::int64_t changes() const;
  std::int64_t totalChanges() const;
  std::int64_t lastInsertRowId() const;
  bool inTransaction() const;

  int userVersion();
  void setUserVersion(int version);

  const QString& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  // Tables that the current write job changed beyond what it declared up front; the
  // worker publishes them together with the declared ones after COMMIT.
  void markChanged(const QString& table) { touched_.insert(table); }
  QSet<QString> takeTouched() { return std::exchange(touched_, {}); }

  // Whether the file keeps a write-ahead log (files on disk do; memory ones do not).
  bool isWal() const { return wal_; }
  // Whether COMMIT syncs the log (synchronous FULL, the default) or leaves the sync to a
  // later synced commit or syncLog (synchronous NORMAL). One sync of the log makes every
  // commit written to it before durable.
  void setCommitSync(bool on);
  bool commitSyncs() const { return commitSync_; }
  // A commit that left its sync for later, with the tables it changed: they are handed
  // back by the next syncLog or logSynced, once that commit is durable.
  void leftUnsynced(const QSet<QString>& tables);
  // A synced commit that wrote to the log made the earlier ones durable too: the tables
  // held back for them.
  QSet<QString> logSynced();
  // Syncs the log when a commit left its sync for later (one sync); nothing otherwise.
  // The tables held back for those commits. Throws DatabaseError when the sync fails.
  QSet<QString> syncLog();

  [[noreturn]] void fail(int rc, const QString& sql = {}) const;

 private:
  friend class Statement;
  void giveBack(sqlite3_stmt* stmt, bool cached);

  void evictIfFull();

  struct CacheEntry {
    std::string sql;
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  using Lru = std::list<CacheEntry>;  // most recently used first
  sqlite3* db_ = nullptr;
  QString path_;
  Lru lru_;
  std::unordered_map<std::string_view, Lru::iterator> cache_;
  std::unordered_map<sqlite3_stmt*, Lru::iterator> entryOf_;
  QSet<QString> touched_;
  bool wal_ = false;
  bool commitSync_ = true;
  bool unsynced_ = false;
  QSet<QString> unsyncedTables_;
};

}  // namespace morvia::db
