/*
 * Searches, pages and stores services in a local SQLite table. WordSearch turns a query into a
 * filter and an ordering, each with its own placeholders, and the search functions join these to
 * their SQL and bind them in the order in which they appear. What the search reads is prepared on
 * writing: upsertAll passes each row through withSearch, and refreshSearchColumns recomputes the
 * same two columns for rows already stored. The static functions work on a given connection; the
 * members run them through db_.read or db_.write.
 */
#include "database/daos/services_dao.h"

#include "core/providers/on_ui.h"
#include "core/utils/search_text.h"
#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/extensions/word_search.h"
#include "database/worker/typed_rows.h"

#include <algorithm>

namespace morvia::db {

namespace {
const TableSet kServices{QStringLiteral("services")};
}

QList<Service> ServicesDao::search(SqliteConnection& c, const QString& orgId, const QString& query, LikeText text,
                                  int limit) {
  const WordSearch words(query, text);
  // A query without words has nothing to filter or rank by, so it becomes the plain list by name.
  if (!words.hasWords()) return listByOrg(c, orgId, limit);
  Statement st = c.prepare(QStringLiteral("SELECT * FROM services WHERE org_id = ? AND active = 1") +
                           words.filterSql() + QStringLiteral(" ORDER BY ") + words.orderSql() +
                           QStringLiteral("name ASC LIMIT ?"));
  st.bind(1, orgId);
  // Binding follows the order of the SQL: organisation, filter, ordering, limit. Each call returns
  // the next free position: if the filter takes 2 and 3 and the ordering takes 4, the limit is
  // bound at 5.
  st.bind(words.bindOrder(st, words.bindFilter(st, 2)), qint64(limit));
  StatementRowReader row(st.handle());
  QList<Service> out;
  while (st.step()) out.push_back(tables::services().map(row));
  return out;
}

// A negative limit means no limit to SQLite, which is how the default of -1 lists every active
// service.
QList<Service> ServicesDao::listByOrg(SqliteConnection& c, const QString& orgId, int limit) {
  return selectRows(c, tables::services(),
                    QStringLiteral("SELECT * FROM services WHERE org_id = ? AND active = 1 ORDER BY name ASC LIMIT ?"), orgId,
                    qint64(limit));
}

ServicePage ServicesDao::searchPage(SqliteConnection& c, const QString& orgId, const QString& query, qint64 limit,
                                   qint64 offset) {
  const WordSearch words(query);
  // The count and the page share this text, so the total is counted over the same rows the page is
  // cut from.
  const QString from = QStringLiteral(" FROM services WHERE org_id = ? AND active = 1") + words.filterSql();
  ServicePage page;
  {
    // The block ends the counting statement before the page's own is prepared.
    Statement st = c.prepare(QStringLiteral("SELECT COUNT(*)") + from);
    st.bind(1, orgId);
    words.bindFilter(st, 2);
    if (st.step()) page.total = st.int64(0);
  }
  // Past the end, the page has no rows but still carries the total. With 45 matches and a limit of
  // 20, offset 40 gives 5 rows and offset 60 gives none. A negative limit also stops here; it does
  // not mean all rows as in search.
  if (limit <= 0 || offset >= page.total) return page;
  // Equal names keep the order they are stored in, so pages never repeat or skip a row.
  Statement st = c.prepare(QStringLiteral("SELECT *") + from + QStringLiteral(" ORDER BY ") + words.orderSql() +
                           QStringLiteral("name ASC, rowid ASC LIMIT ? OFFSET ?"));
  st.bind(1, orgId);
  int i = words.bindOrder(st, words.bindFilter(st, 2));
  st.bind(i++, limit);
  st.bind(i, std::max<qint64>(offset, 0));
  StatementRowReader row(st.handle());
  while (st.step()) page.rows.push_back(tables::services().map(row));
  return page;
}

// Neither organisation nor active flag is checked, so a deactivated service is still found by its
// id.
std::optional<Service> ServicesDao::findById(SqliteConnection& c, const QString& id) {
  return selectFirst(c, tables::services(), QStringLiteral("SELECT * FROM services WHERE id = ?"), id);
}

QList<Service> ServicesDao::findByIds(SqliteConnection& c, const QStringList& ids) {
  if (ids.isEmpty()) return {};
  return selectRowsIn(c, tables::services(),
                      QStringLiteral("SELECT * FROM services WHERE id") + QLatin1String(inIdList), ids);
}

// Both columns are computed from this row alone, with an absent or null value taken as empty. A
// row to be stored must therefore carry its name and category path, even when they have not
// changed.
ServicesCompanion ServicesDao::withSearch(const ServicesCompanion& row) {
  const QString name = row.name.isPresent() && row.name.value() ? *row.name.value() : QString();
  const QString path =
      row.categoryPath.isPresent() && row.categoryPath.value() ? *row.categoryPath.value() : QString();
  return row.copyWith(foldSearch(name), productSearchText(name, path));
}

void ServicesDao::upsertAll(SqliteConnection& c, const QList<ServicesCompanion>& rows) {
  for (const auto& r : rows) upsertRow(c, tables::services(), withSearch(r), {"id"});
}

void ServicesDao::deleteById(SqliteConnection& c, const QString& id) {
  c.execute(QStringLiteral("DELETE FROM services WHERE id = ?"), id);
}

// Includes deactivated services, which the searches leave out.
qint64 ServicesDao::countByOrg(SqliteConnection& c, const QString& orgId) {
  return selectInt(c, QStringLiteral("SELECT COUNT(id) FROM services WHERE org_id = ?"), orgId);
}

void ServicesDao::refreshSearchColumns(SqliteConnection& c) {
  struct Stored {
    QString id, name;
    std::optional<QString> categoryPath;
  };
  // All rows are read before the first update, so the SELECT is not still stepping through the
  // table while its rows change.
  std::vector<Stored> rows;
  {
    Statement st = c.prepare(QStringLiteral("SELECT id, name, category_path FROM services"));
    while (st.step()) rows.push_back({st.text(0), st.text(1), st.optText(2)});
  }
  // Uses the same two functions as withSearch; a change to the folding there has to be made here
  // too, or old and new rows would match differently.
  for (const Stored& r : rows) {
    c.execute(QStringLiteral("UPDATE services SET search_name = ?, search_text = ? WHERE id = ?"), foldSearch(r.name),
              productSearchText(r.name, r.categoryPath.value_or(QString())), r.id);
  }
}

Future<QList<Service>> ServicesDao::search(const QString& orgId, const QString& query) {
  return db_.read([=](SqliteConnection& c) { return ServicesDao::search(c, orgId, query); });
}

Future<QList<Service>> ServicesDao::listByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ServicesDao::listByOrg(c, orgId); });
}

Future<std::optional<Service>> ServicesDao::findById(const QString& id) {
  return db_.read([=](SqliteConnection& c) { return ServicesDao::findById(c, id); });
}

Future<QList<Service>> ServicesDao::findByIds(const QStringList& ids) {
  // No ids, no rows: the answer is ready without a read.
  if (ids.isEmpty()) return readyFuture(QList<Service>{});
  return db_.read([=](SqliteConnection& c) { return ServicesDao::findByIds(c, ids); });
}

Future<void> ServicesDao::upsertAll(const QList<ServicesCompanion>& rows) {
  if (rows.isEmpty()) return readyFuture();
  return db_.write(kServices, [=](SqliteConnection& c) { ServicesDao::upsertAll(c, rows); });
}

Future<void> ServicesDao::deleteById(const QString& id) {
  return db_.write(kServices, [=](SqliteConnection& c) { ServicesDao::deleteById(c, id); });
}

Future<qint64> ServicesDao::countByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ServicesDao::countByOrg(c, orgId); });
}

// All rows are recomputed in a single write on the services table.
Future<void> ServicesDao::refreshSearchColumns() {
  return db_.write(kServices, [](SqliteConnection& c) { ServicesDao::refreshSearchColumns(c); });
}

}  // namespace morvia::db
