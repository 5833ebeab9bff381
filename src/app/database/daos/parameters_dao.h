#pragma once
// The organisation's operating parameters: the single row with id 1.
#include "core/providers/stream.h"
#include "database/tables/schema.h"
#include "database/worker/sqlite_connection.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <optional>

namespace morvia::db {

class AppDatabase;

// The organisation's parameters as the server sends them.
struct RemoteParameters {
  bool blindCashCount = false;
  qint64 commitmentNotifyDaysBefore = 0;
  qint64 defaultLeaseSize = 0;
  bool requireOpenShift = false;
};

class ParametersDao {
 public:
  explicit ParametersDao(AppDatabase& db) : db_(db) {}

  // Row 1 at once and after every write to the table; none while it does not exist.
  Stream<std::optional<Parameter>> watch();
  // Row 1, created with the column defaults when missing.
  [[nodiscard]] Future<Parameter> getOrCreate();
  [[nodiscard]] Future<qint64> getDefaultLeaseSize();
  [[nodiscard]] Future<void> replaceFromRemote(const RemoteParameters& remote);

  static std::optional<Parameter> read(SqliteConnection& c);
  static Parameter getOrCreate(SqliteConnection& c);
  static void replaceFromRemote(SqliteConnection& c, const RemoteParameters& remote);

 private:
  AppDatabase& db_;
};

}  // namespace morvia::db
