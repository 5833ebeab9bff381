/*
 * Keeps the operating parameters in one fixed row, id 1, created on first need. Reading alone
 * never creates it, while getOrCreate and everything built on it may insert, and so run as writes.
 * Values from the server overwrite four columns of that row, and watchers of the table then
 * receive it again.
 */
#include "database/daos/parameters_dao.h"

#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

namespace morvia::db {

namespace {
const TableSet kParameters{QStringLiteral("parameters")};
}

std::optional<Parameter> ParametersDao::read(SqliteConnection& c) {
  return selectFirst(c, tables::parameters(), QStringLiteral("SELECT * FROM parameters WHERE id = 1"));
}

Parameter ParametersDao::getOrCreate(SqliteConnection& c) {
  // The usual path: an existing row is returned without any write.
  if (auto row = read(c)) return *row;
  // Only the id is given, so the table fills in the rest; Ignore lets an already present row
  // stand.
  insertRow(c, tables::parameters(), ParametersCompanion{.id = 1}, OnConflict::Ignore);
  // Read back to obtain those defaults. value() throws if the row is still missing.
  return read(c).value();
}

void ParametersDao::replaceFromRemote(SqliteConnection& c, const RemoteParameters& remote) {
  // An UPDATE on a missing row would change nothing and lose the server's values, so the row must
  // exist first.
  getOrCreate(c);
  updateRow(c, tables::parameters(),
            ParametersCompanion{.defaultLeaseSize = remote.defaultLeaseSize,
                                .blindCashCount = remote.blindCashCount,
                                .commitmentNotifyDaysBefore = remote.commitmentNotifyDaysBefore,
                                .requireOpenShift = remote.requireOpenShift},
            "id", SqlValue(1));
}

Stream<std::optional<Parameter>> ParametersDao::watch() {
  return db_.watch<std::optional<Parameter>>(kParameters, [](SqliteConnection& c) { return ParametersDao::read(c); });
}

Future<Parameter> ParametersDao::getOrCreate() {
  return db_.write(kParameters, [](SqliteConnection& c) { return ParametersDao::getOrCreate(c); });
}

Future<qint64> ParametersDao::getDefaultLeaseSize() {
  // A write despite its name, since asking for the size can create the row.
  return db_.write(kParameters, [](SqliteConnection& c) { return ParametersDao::getOrCreate(c).defaultLeaseSize; });
}

Future<void> ParametersDao::replaceFromRemote(const RemoteParameters& remote) {
  return db_.write(kParameters, [=](SqliteConnection& c) { ParametersDao::replaceFromRemote(c, remote); });
}

}  // namespace morvia::db
