#pragma once
// The organisation's operating parameters: the single row with id 1.
#include "core/providers/stream.h"
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"

#include <QtCore/QFuture>

#include <optional>

namespace morvia::db {

class AppDatabase;

class ParametersDao {
 public:
  explicit ParametersDao(AppDatabase& db) : db_(db) {}

  // Row 1 at once and after every write to the table; none while it does not exist.
  Stream<std::optional<Parameter>> watch();
  // Row 1, created with the column defaults when missing.
  QFuture<Parameter> getOrCreate();
  QFuture<qint64> getDefaultLeaseSize();
  QFuture<void> replaceFromRemote(bool blindCashCount, qint64 commitmentNotifyDaysBefore, qint64 defaultLeaseSize,
                                  bool requireOpenShift);

  static std::optional<Parameter> read(SqliteConnection& c);
  static Parameter getOrCreate(SqliteConnection& c);
  static void replaceFromRemote(SqliteConnection& c, bool blindCashCount, qint64 commitmentNotifyDaysBefore,
                                qint64 defaultLeaseSize, bool requireOpenShift);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
