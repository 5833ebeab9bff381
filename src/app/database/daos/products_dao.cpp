#include "database/daos/products_dao.h"

#include "core/providers/on_ui.h"
#include "core/utils/search_text.h"
#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/extensions/word_search.h"
#include "database/schema_setup.h"
#include "database/worker/typed_rows.h"

#include <algorithm>
#include <map>

namespace morvia::db {

namespace {

const TableSet kProducts{QStringLiteral("products")};
const TableSet kPackItems{QStringLiteral("product_pack_items")};

// The rows of a word search: with the trigram index when a word gives it trigrams (it
// narrows the rows, the LIKE conditions decide), else the LIKE conditions alone. Equal
// names keep the order of the rows in the table, on either path.
struct SearchQuery {
  QString from;  // up to the conditions of the organisation and the words
  QString table;
  QString match;
};

SearchQuery searchQuery(SqliteConnection& c, const WordSearch& words, const QString& select) {
  const QString match = words.hasWords() && hasProductSearchIndex(c) ? words.trigramMatch() : QString();
  if (match.isEmpty())
    return {QStringLiteral("SELECT ") + select + QStringLiteral(" FROM products WHERE org_id = ? AND active = 1"), {}, {}};
  const QString p = QStringLiteral("products.");
  return {QStringLiteral("SELECT ") + select +
              QStringLiteral(" FROM products_fts CROSS JOIN products ON products.rowid = products_fts.rowid "
                             "WHERE products_fts MATCH ? AND products.org_id = ? AND products.active = 1"),
          p, match};
}

int bindSearch(Statement& st, const SearchQuery& q, const QString& orgId, const WordSearch& words) {
  int i = 1;
  if (!q.match.isEmpty()) st.bind(i++, q.match);
  st.bind(i++, orgId);
  return words.bindFilter(st, i);
}

QList<Product> runSearch(SqliteConnection& c, const QString& orgId, const WordSearch& words, const QString& tail,
                         std::optional<std::pair<qint64, qint64>> page) {
  SearchQuery q = searchQuery(c, words, QStringLiteral("products.*"));
  const QString sql = q.from + words.filterSql(q.table) + QStringLiteral(" ORDER BY ") + words.orderSql(q.table) +
                      q.table + QStringLiteral("name ASC, ") + q.table + QStringLiteral("rowid ASC") + tail;
  Statement st = c.prepare(sql);
  int i = bindSearch(st, q, orgId, words);
  i = words.bindOrder(st, i);
  if (page) {
    st.bind(i++, page->first);
    st.bind(i++, page->second);
  }
  StatementRowReader row(st.handle());
  QList<Product> out;
  while (st.step()) out.push_back(tables::products().map(row));
  return out;
}

std::optional<QString> presentText(const Value<QString>& v) { return v.isPresent() ? v.value() : std::nullopt; }

}  // namespace

// ---------------------------------------------------------------- cores

QList<Product> ProductsDao::search(SqliteConnection& c, const QString& orgId, const QString& query, LikeText text) {
  const WordSearch words(query, text);
  if (!words.hasWords()) return listByOrg(c, orgId);
  return runSearch(c, orgId, words, {}, std::nullopt);
}

QList<Product> ProductsDao::searchPaged(SqliteConnection& c, const QString& orgId, const QString& query, qint64 limit,
                                        qint64 offset) {
  return runSearch(c, orgId, WordSearch(query), QStringLiteral(" LIMIT ? OFFSET ?"), std::make_pair(limit, offset));
}

qint64 ProductsDao::searchCount(SqliteConnection& c, const QString& orgId, const QString& query) {
  const WordSearch words(query);
  const SearchQuery q = searchQuery(c, words, QStringLiteral("COUNT(*)"));
  Statement st = c.prepare(q.from + words.filterSql(q.table));
  bindSearch(st, q, orgId, words);
  if (!st.step() || st.isNull(0)) return 0;
  return st.int64(0);
}

QList<Product> ProductsDao::listByOrg(SqliteConnection& c, const QString& orgId) {
  return selectRows(c, tables::products(),
                    QStringLiteral("SELECT * FROM products WHERE org_id = ? AND active = 1 ORDER BY name ASC"), orgId);
}

QList<Product> ProductsDao::pinnedByOrg(SqliteConnection& c, const QString& orgId) {
  return selectRows(
      c, tables::products(),
      QStringLiteral(
          "SELECT * FROM products WHERE org_id = ? AND is_pinned = 1 AND active = 1 ORDER BY search_name ASC"),
      orgId);
}

std::optional<Product> ProductsDao::findById(SqliteConnection& c, const QString& id) {
  return selectFirst(c, tables::products(), QStringLiteral("SELECT * FROM products WHERE id = ?"), id);
}

QList<Product> ProductsDao::findByIds(SqliteConnection& c, const QStringList& ids) {
  if (ids.isEmpty()) return {};
  return selectRowsIn(c, tables::products(), QStringLiteral("SELECT * FROM products WHERE id") + QLatin1String(inIdList),
                      ids);
}

std::optional<Product> ProductsDao::findBySkuInOrg(SqliteConnection& c, const QString& orgId, const QString& sku) {
  return selectFirst(c, tables::products(),
                     QStringLiteral("SELECT * FROM products WHERE org_id = ? AND sku = ? AND active = 1 LIMIT 1"),
                     orgId, sku);
}

std::optional<Product> ProductsDao::findByBarcodeInOrg(SqliteConnection& c, const QString& orgId,
                                                       const QString& barcode) {
  return selectFirst(c, tables::products(),
                     QStringLiteral("SELECT * FROM products WHERE org_id = ? AND barcode = ? AND active = 1 LIMIT 1"),
                     orgId, barcode);
}

std::optional<Product> ProductsDao::findByScalePluInOrg(SqliteConnection& c, const QString& orgId,
                                                        const QString& scalePlu) {
  // PLUs compare as numbers: "00123", "0123" and "123" are one PLU, whichever of them
  // was typed into the product (it is stored as typed) or printed on the label. The
  // org's active products are found through their index; the digits are compared
  // without their leading zeros.
  return selectFirst(c, tables::products(),
                     QStringLiteral("SELECT * FROM products WHERE org_id = ? AND active = 1 AND scale_plu IS NOT NULL "
                                    "AND ltrim(scale_plu, '0') = ltrim(?, '0') AND ltrim(scale_plu, '0') <> '' "
                                    "ORDER BY scale_plu LIMIT 1"),
                     orgId, scalePlu);
}

std::optional<QString> ProductsDao::rootOfPath(const std::optional<QString>& path) {
  if (!path) return std::nullopt;
  const QString first = path->section(QStringLiteral(" / "), 0, 0).trimmed();
  if (first.isEmpty()) return std::nullopt;
  return first;
}

QList<Product> ProductsDao::byRootCategory(SqliteConnection& c, const QString& orgId, const QString& root) {
  const QList<Product> rows = selectRows(
      c, tables::products(),
      QStringLiteral("SELECT * FROM products WHERE org_id = ? AND active = 1 AND category_path IS NOT NULL "
                     "ORDER BY search_name ASC"),
      orgId);
  QList<Product> out;
  for (const Product& p : rows)
    if (rootOfPath(p.categoryPath) == root) out.push_back(p);
  return out;
}

QList<RootCategory> ProductsDao::rootCategories(SqliteConnection& c, const QString& orgId) {
  Statement st = c.prepare(QStringLiteral(
      "SELECT category_path FROM products WHERE org_id = ? AND active = 1 AND category_path IS NOT NULL"));
  st.bind(1, orgId);
  std::map<QString, qint64> counts;
  while (st.step()) {
    if (auto root = rootOfPath(st.text(0))) ++counts[*root];
  }
  QList<RootCategory> out;
  for (const auto& [name, count] : counts) out.push_back({count, name});
  // Folded names compared code unit by code unit.
  std::stable_sort(out.begin(), out.end(), [](const RootCategory& a, const RootCategory& b) {
    return foldSearch(a.name) < foldSearch(b.name);
  });
  return out;
}

QList<ProductPackItem> ProductsDao::packItemsFor(SqliteConnection& c, const QString& packProductId) {
  return selectRows(c, tables::productPackItems(),
                    QStringLiteral("SELECT * FROM product_pack_items WHERE pack_product_id = ?"), packProductId);
}

QList<ProductPackItem> ProductsDao::packItemsForAll(SqliteConnection& c, const QStringList& packProductIds) {
  if (packProductIds.isEmpty()) return {};
  return selectRowsIn(c, tables::productPackItems(),
                      QStringLiteral("SELECT * FROM product_pack_items WHERE pack_product_id") + QLatin1String(inIdList),
                      packProductIds);
}

QList<Product> ProductsDao::packsContaining(SqliteConnection& c, const QString& componentProductId) {
  return selectRows(c, tables::products(),
                    QStringLiteral("SELECT p.* FROM products p INNER JOIN product_pack_items i "
                                   "ON i.pack_product_id = p.id WHERE i.component_product_id = ? AND p.active = 1"),
                    componentProductId);
}

void ProductsDao::replacePackItems(SqliteConnection& c, const QString& packProductId,
                                   const QList<ProductPackItemsCompanion>& items) {
  c.execute(QStringLiteral("DELETE FROM product_pack_items WHERE pack_product_id = ?"), packProductId);
  for (const auto& item : items) insertRow(c, tables::productPackItems(), item);
}

QMap<QString, QString> ProductsDao::brandNames(SqliteConnection& c, const QSet<QString>& brandIds) {
  QMap<QString, QString> names;
  if (brandIds.isEmpty()) return names;
  QStringList ids(brandIds.begin(), brandIds.end());
  Statement st = c.prepare(QStringLiteral("SELECT id, name FROM brands WHERE id") + QLatin1String(inIdList));
  st.bind(1, jsonList(ids));
  while (st.step()) names.insert(st.text(0), st.text(1));
  return names;
}

ProductsCompanion ProductsDao::withSearch(const ProductsCompanion& row, const QMap<QString, QString>& brandNames) {
  const QString name = row.name.isPresent() && row.name.value() ? *row.name.value() : QString();
  ProductSearchParts parts;
  if (row.brandId.isPresent() && row.brandId.value()) parts.brand = brandNames.value(*row.brandId.value());
  parts.sku = presentText(row.sku).value_or(QString());
  parts.barcode = presentText(row.barcode).value_or(QString());
  const QString text = productSearchText(name, presentText(row.categoryPath).value_or(QString()), parts);
  return row.copyWith(foldSearch(name), text);
}

void ProductsDao::upsertAll(SqliteConnection& c, const QList<ProductsCompanion>& rows) {
  if (rows.isEmpty()) return;
  QSet<QString> brandIds;
  for (const auto& r : rows)
    if (r.brandId.isPresent() && r.brandId.value()) brandIds.insert(*r.brandId.value());
  const QMap<QString, QString> names = brandNames(c, brandIds);
  for (const auto& r : rows) upsertRow(c, tables::products(), withSearch(r, names), {"id"});
}

void ProductsDao::deleteById(SqliteConnection& c, const QString& id) {
  c.execute(QStringLiteral("DELETE FROM products WHERE id = ?"), id);
}

qint64 ProductsDao::countByOrg(SqliteConnection& c, const QString& orgId) {
  return selectInt(c, QStringLiteral("SELECT COUNT(id) FROM products WHERE org_id = ?"), orgId);
}

QMap<QString, QString> ProductsDao::weighedStockUnits(SqliteConnection& c) {
  Statement st = c.prepare(QStringLiteral("SELECT id, stock_unit FROM products WHERE stock_unit <> 'unit'"));
  QMap<QString, QString> out;
  while (st.step()) out.insert(st.text(0), st.text(1));
  return out;
}

void ProductsDao::refreshSearchColumns(SqliteConnection& c) {
  struct Stored {
    QString id, name, sku;
    std::optional<QString> brandId, barcode, categoryPath;
  };
  std::vector<Stored> rows;
  QSet<QString> brandIds;
  {
    Statement st =
        c.prepare(QStringLiteral("SELECT id, name, brand_id, sku, barcode, category_path FROM products"));
    while (st.step()) {
      rows.push_back({st.text(0), st.text(1), st.text(3), st.optText(2), st.optText(4), st.optText(5)});
      if (rows.back().brandId) brandIds.insert(*rows.back().brandId);
    }
  }
  const QMap<QString, QString> names = brandNames(c, brandIds);
  for (const Stored& r : rows) {
    ProductSearchParts parts;
    if (r.brandId) parts.brand = names.value(*r.brandId);
    parts.sku = r.sku;
    parts.barcode = r.barcode.value_or(QString());
    c.execute(QStringLiteral("UPDATE products SET search_name = ?, search_text = ? WHERE id = ?"), foldSearch(r.name),
              productSearchText(r.name, r.categoryPath.value_or(QString()), parts), r.id);
  }
}

// ---------------------------------------------------------------- asynchronous faces

QFuture<QList<Product>> ProductsDao::search(const QString& orgId, const QString& query) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::search(c, orgId, query); });
}

QFuture<QList<Product>> ProductsDao::searchPaged(const QString& orgId, const QString& query, qint64 limit,
                                                 qint64 offset) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::searchPaged(c, orgId, query, limit, offset); });
}

QFuture<qint64> ProductsDao::searchCount(const QString& orgId, const QString& query) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::searchCount(c, orgId, query); });
}

QFuture<QList<Product>> ProductsDao::listByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::listByOrg(c, orgId); });
}

QFuture<QList<Product>> ProductsDao::pinnedByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::pinnedByOrg(c, orgId); });
}

QFuture<std::optional<Product>> ProductsDao::findById(const QString& id) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findById(c, id); });
}

QFuture<QList<Product>> ProductsDao::findByIds(const QStringList& ids) {
  if (ids.isEmpty()) return readyFuture(QList<Product>{});
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findByIds(c, ids); });
}

QFuture<std::optional<Product>> ProductsDao::findBySkuInOrg(const QString& orgId, const QString& sku) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findBySkuInOrg(c, orgId, sku); });
}

QFuture<std::optional<Product>> ProductsDao::findByBarcodeInOrg(const QString& orgId, const QString& barcode) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findByBarcodeInOrg(c, orgId, barcode); });
}

QFuture<std::optional<Product>> ProductsDao::findByScalePluInOrg(const QString& orgId, const QString& scalePlu) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findByScalePluInOrg(c, orgId, scalePlu); });
}

QFuture<QList<Product>> ProductsDao::byRootCategory(const QString& orgId, const QString& root) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::byRootCategory(c, orgId, root); });
}

QFuture<QList<RootCategory>> ProductsDao::rootCategories(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::rootCategories(c, orgId); });
}

QFuture<QList<ProductPackItem>> ProductsDao::packItemsFor(const QString& packProductId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::packItemsFor(c, packProductId); });
}

QFuture<QList<ProductPackItem>> ProductsDao::packItemsForAll(const QStringList& packProductIds) {
  if (packProductIds.isEmpty()) return readyFuture(QList<ProductPackItem>{});
  return db_.read([=](SqliteConnection& c) { return ProductsDao::packItemsForAll(c, packProductIds); });
}

QFuture<QList<Product>> ProductsDao::packsContaining(const QString& componentProductId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::packsContaining(c, componentProductId); });
}

QFuture<void> ProductsDao::replacePackItems(const QString& packProductId,
                                            const QList<ProductPackItemsCompanion>& items) {
  return db_.write(kPackItems,
                   [=](SqliteConnection& c) { ProductsDao::replacePackItems(c, packProductId, items); });
}

QFuture<void> ProductsDao::upsertAll(const QList<ProductsCompanion>& rows) {
  if (rows.isEmpty()) return readyFuture();
  return db_.write(kProducts, [=](SqliteConnection& c) { ProductsDao::upsertAll(c, rows); });
}

QFuture<void> ProductsDao::deleteById(const QString& id) {
  return db_.write(kProducts, [=](SqliteConnection& c) { ProductsDao::deleteById(c, id); });
}

QFuture<qint64> ProductsDao::countByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::countByOrg(c, orgId); });
}

QFuture<QMap<QString, QString>> ProductsDao::weighedStockUnits() {
  return db_.read([](SqliteConnection& c) { return ProductsDao::weighedStockUnits(c); });
}

QFuture<void> ProductsDao::refreshSearchColumns() {
  return db_.write(kProducts, [](SqliteConnection& c) { ProductsDao::refreshSearchColumns(c); });
}

}  // namespace morvia::db
