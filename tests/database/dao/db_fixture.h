#pragma once
// A database object over a real file in a temporary folder, and small helpers to
// wait for its futures and read the file directly.
#include "core/diagnostics/app_logger.h"
#include "core/providers/clock.h"
#include "database/app_database.h"
#include "database/tables/schema.h"
#include "test_helpers.h"

#include <sqlite3.h>

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace morvia::db::test {

// Waits for the future and returns its value (rethrowing its failure).
template <class T>
T get(QFuture<T> future) {
  EXPECT_TRUE(morvia::test::waitUntil([&] { return future.isFinished(); })) << "future never finished";
  if constexpr (std::is_void_v<T>) future.waitForFinished();
  else return future.result();
}

using morvia::test::failureOf;

// Collects every value a stream delivers.
template <class T>
struct Collector {
  std::vector<T> values;
  std::vector<Failure> errors;
  Subscription subscription;
  Collector(const Stream<T>& stream, QObject* context) {
    subscription = stream.listen(
        context, [this](const T& v) { values.push_back(v); }, [this](const Failure& f) { errors.push_back(f); });
  }
  bool waitFor(std::size_t count) {
    return morvia::test::waitUntil([&] { return values.size() >= count; });
  }
};

// A plain connection to a file, outside the database object, for set-up and checks.
class RawFile {
 public:
  explicit RawFile(const QString& path);
  ~RawFile();
  void exec(const QString& sql);
  // Every row of the query, each column as text ("NULL" for null), joined by "|".
  QStringList rows(const QString& sql);
  QString one(const QString& sql);
  int userVersion() { return one(QStringLiteral("PRAGMA user_version")).toInt(); }
  QStringList columnsOf(const QString& table);
  QStringList indexNames();
  // The tables of the schema (the product search index is not counted among them).
  QStringList tableNames();
  // The whole schema as stored, for before/after comparisons.
  QStringList schemaDump();

 private:
  sqlite3* db_ = nullptr;
};

class DbTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  QString path() const { return dir_.filePath(QStringLiteral("pelmar_db.sqlite")); }
  AppDatabase& db() { return *db_; }
  // Opens a new database object over the same file (the old one is closed first).
  void reopen();
  FakeClock& clock() { return *clock_; }
  QDateTime at(int day, int hour = 10, int minute = 0) const {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
  }
  // Every log line written so far.
  QString log();

  QTemporaryDir dir_;
  std::shared_ptr<FakeClock> clock_;
  std::unique_ptr<AppDatabase> db_;
  QObject context_;
};

}  // namespace morvia::db::test
