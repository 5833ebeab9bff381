/*
 * Stores and looks up an organisation's brands by a folded form of their name. Each operation
 * comes in two layers: a static core that runs SQL on a connection it is given, and a member of
 * the same name that queues that core on the database worker and returns a future. Code already
 * inside a transaction calls the cores directly. Searching and the name check depend on
 * upsertAll(), which computes the folded name they compare against.
 */
#include "database/daos/brands_dao.h"

#include "core/providers/on_ui.h"
#include "core/utils/search_text.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/extensions/table_refs.h"
#include "database/worker/typed_rows.h"

namespace morvia::db {

namespace {
const TableSet kBrands{QStringLiteral("brands")};
}

// Each word adds one LIKE, joined by AND, in any order within the name: two words fill
// placeholders 2 and 3, after the organisation at 1. With no words, every active brand is
// returned.
QList<Brand> BrandsDao::search(SqliteConnection& c, const QString& orgId, const QString& query) {
  const QStringList words = searchWords(query);
  QString sql = QStringLiteral("SELECT * FROM brands WHERE org_id = ? AND active = 1");
  for (qsizetype i = 0; i < words.size(); ++i) sql += QStringLiteral(" AND search_name LIKE ?");
  sql += QStringLiteral(" ORDER BY search_name ASC");
  Statement st = c.prepare(sql);
  st.bind(1, orgId);
  int i = 2;
  for (const QString& w : words) st.bind(i++, QLatin1Char('%') + w + QLatin1Char('%'));
  StatementRowReader row(st.handle());
  QList<Brand> out;
  while (st.step()) out.push_back(tables::brands().map(row));
  return out;
}

bool BrandsDao::existsActiveByName(SqliteConnection& c, const QString& orgId, const QString& name) {
  const QString folded = foldSearch(name.trimmed());
  if (folded.isEmpty()) return false;
  Statement st = c.prepare(
      QStringLiteral("SELECT 1 FROM brands WHERE org_id = ? AND active = 1 AND search_name = ? LIMIT 1"));
  st.bindAll(orgId, folded);
  return st.step();
}

QMap<QString, QString> BrandsDao::namesByIds(SqliteConnection& c, const QSet<QString>& ids) {
  return ProductsDao::brandNames(c, ids);
}

void BrandsDao::upsertAll(SqliteConnection& c, const QList<BrandsCompanion>& rows) {
  QList<BrandsCompanion> ready;
  for (const auto& r : rows) {
    if (!r.name.isPresent() || !r.name.value()) {
      // The folded name is computed from the name, so a change set without one
      // cannot be written at all.
      const QString message = QString::fromUtf8(kRequiredMissingMessage.data(),
                                                 static_cast<qsizetype>(kRequiredMissingMessage.size()));
      IntegrityReport({{QStringLiteral("name"), message}}, r.toString()).throwIfInvalid();
    }
    ready.push_back(r.copyWith(foldSearch(*r.name.value())));
  }
  for (const auto& r : ready) upsertRow(c, tables::brands(), r, {"id"});
}

// Inactive brands are counted too, unlike in search().
qint64 BrandsDao::countByOrg(SqliteConnection& c, const QString& orgId) {
  return selectInt(c, QStringLiteral("SELECT COUNT(id) FROM brands WHERE org_id = ?"), orgId);
}

Future<QList<Brand>> BrandsDao::search(const QString& orgId, const QString& query) {
  return db_.read([=](SqliteConnection& c) { return BrandsDao::search(c, orgId, query); });
}

Future<bool> BrandsDao::existsActiveByName(const QString& orgId, const QString& name) {
  // The core's own blank test, made early so that a blank name costs no worker job.
  if (foldSearch(name.trimmed()).isEmpty()) return readyFuture(false);
  return db_.read([=](SqliteConnection& c) { return BrandsDao::existsActiveByName(c, orgId, name); });
}

Future<QMap<QString, QString>> BrandsDao::namesByIds(const QSet<QString>& ids) {
  if (ids.isEmpty()) return readyFuture(QMap<QString, QString>{});
  return db_.read([=](SqliteConnection& c) { return BrandsDao::namesByIds(c, ids); });
}

Future<void> BrandsDao::upsertAll(const QList<BrandsCompanion>& rows) {
  // An empty list opens no transaction and wakes no watched query.
  if (rows.isEmpty()) return readyFuture();
  // The whole list is one transaction: if any row fails, the rows written before it are rolled
  // back.
  return db_.write(kBrands, [=](SqliteConnection& c) { BrandsDao::upsertAll(c, rows); });
}

Future<qint64> BrandsDao::countByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return BrandsDao::countByOrg(c, orgId); });
}

}  // namespace morvia::db
