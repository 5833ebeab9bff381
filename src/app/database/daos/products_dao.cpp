#include "database/daos/products_dao.h"

#include "core/providers/on_ui.h"
#include "core/utils/search_text.h"
#include "database/app_database.h"
#include "database/extensions/table_refs.h"
#include "database/extensions/word_search.h"
#include "database/schema_setup.h"
#include "database/worker/typed_rows.h"

#include <QtCore/QHash>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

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
  if (match.isEmpty()) {
    // Without words the name index gives the org's active products in order, alone. Words
    // shorter than three letters are compared on every active row: those are read in the
    // order they are stored, not fetched one by one in the name index's order.
    const QLatin1String from(words.hasWords() ? " FROM products NOT INDEXED WHERE org_id = ? AND active = 1"
                                              : " FROM products WHERE org_id = ? AND active = 1");
    return {QStringLiteral("SELECT ") + select + from, {}, {}};
  }
  const QString p = QStringLiteral("products.");
  return {QStringLiteral("SELECT ") + select +
              QStringLiteral(" FROM products_fts CROSS JOIN products ON products.rowid = products_fts.rowid "
                             "WHERE products_fts MATCH ? AND products.org_id = ? AND products.active = 1"),
          p, match};
}

int bindSearch(Statement& st, const SearchQuery& q, const QString& orgId, const WordSearch& words, int i = 1) {
  if (!q.match.isEmpty()) st.bind(i++, q.match);
  st.bind(i++, orgId);
  return words.bindFilter(st, i);
}

// One page, ordered by SQLite.
QList<Product> runSearchPage(SqliteConnection& c, const QString& orgId, const WordSearch& words, qint64 limit,
                             qint64 offset) {
  SearchQuery q = searchQuery(c, words, QStringLiteral("products.*"));
  const QString sql = q.from + words.filterSql(q.table) + QStringLiteral(" ORDER BY ") + words.orderSql(q.table) +
                      q.table + QStringLiteral("name ASC, ") + q.table + QStringLiteral("rowid ASC LIMIT ? OFFSET ?");
  Statement st = c.prepare(sql);
  int i = bindSearch(st, q, orgId, words);
  i = words.bindOrder(st, i);
  st.bind(i++, limit);
  st.bind(i++, offset);
  StatementRowReader row(st.handle());
  QList<Product> out;
  while (st.step()) out.push_back(tables::products().map(row));
  return out;
}

// A row's place in the search's order (orderSql, then the name in binary order, then
// the rowid), as SQLite would compare it.
struct OrderKey {
  int holdsAll = 0;  // 2: the name holds every word, 1: it does not, 0: unknown (NULL)
  bool nameNull = false;
  const char* name = nullptr;
  std::size_t nameBytes = 0;
  qint64 rowid = 0;
};

bool comesBefore(const OrderKey& a, const OrderKey& b) {
  if (a.holdsAll != b.holdsAll) return a.holdsAll > b.holdsAll;
  if (a.nameNull != b.nameNull) return a.nameNull;  // NULL first in ascending order
  if (const int byBytes = std::memcmp(a.name, b.name, std::min(a.nameBytes, b.nameBytes)); byBytes != 0)
    return byBytes < 0;
  if (a.nameBytes != b.nameBytes) return a.nameBytes < b.nameBytes;
  return a.rowid < b.rowid;
}

// A key that keeps its own copy of the name.
struct KeptKey {
  OrderKey key;
  std::string name;
  KeptKey(const OrderKey& k) : key(k), name(k.name, k.nameBytes) { key.name = name.data(); }
  KeptKey(KeptKey&& other) noexcept : key(other.key), name(std::move(other.name)) { key.name = name.data(); }
  KeptKey& operator=(KeptKey&& other) noexcept {
    key = other.key;
    name = std::move(other.name);
    key.name = name.data();
    return *this;
  }
};

// The order key of the statement's current row, from its rowid, name and (when
// `holdsAllAt` is not -1) name-holds-every-word columns; it points into the row.
OrderKey keyAt(sqlite3_stmt* h, int rowidAt, int nameAt, int holdsAllAt) {
  OrderKey key;
  key.rowid = sqlite3_column_int64(h, rowidAt);
  key.nameNull = sqlite3_column_type(h, nameAt) == SQLITE_NULL;
  key.name = reinterpret_cast<const char*>(sqlite3_column_text(h, nameAt));
  key.nameBytes = static_cast<std::size_t>(sqlite3_column_bytes(h, nameAt));
  if (!key.name) key.name = "";
  if (holdsAllAt < 0) key.holdsAll = 2;
  else if (sqlite3_column_type(h, holdsAllAt) == SQLITE_NULL) key.holdsAll = 0;
  else key.holdsAll = sqlite3_column_int64(h, holdsAllAt) != 0 ? 2 : 1;
  return key;
}

// Every row of a word search in its order. The rows are ordered here on their keys,
// not by SQLite: its sorter would carry every whole row, and past its memory it writes
// them out to a temporary file.
QList<Product> runSearchAll(SqliteConnection& c, const QString& orgId, const WordSearch& words) {
  const QString holdsAll = words.nameHoldsAllSql(QStringLiteral("products."));
  const SearchQuery q =
      searchQuery(c, words,
                  QStringLiteral("products.*, products.rowid AS search_rowid, ") + holdsAll +
                      QStringLiteral(" AS search_holds_all"));
  Statement st = c.prepare(q.from + words.filterSql(q.table));
  // The selected flag's patterns come first in the text, so they take the first numbers.
  bindSearch(st, q, orgId, words, words.bindOrder(st, 1));
  StatementRowReader row(st.handle());
  const int nameAt = row.indexOf("name");
  const int rowidAt = row.indexOf("search_rowid");
  const int holdsAllAt = row.indexOf("search_holds_all");
  std::vector<std::pair<KeptKey, std::size_t>> keys;
  std::deque<Product> rows;  // blocks, not one array grown and copied again and again
  while (st.step()) {
    keys.emplace_back(KeptKey(keyAt(st.handle(), rowidAt, nameAt, holdsAllAt)), rows.size());
    rows.push_back(tables::products().map(row));
  }
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return comesBefore(a.first.key, b.first.key); });
  QList<Product> out;
  out.reserve(static_cast<qsizetype>(keys.size()));
  for (const auto& k : keys) out.push_back(std::move(rows[k.second]));
  return out;
}

// The rows of `rowids`, in that order, by one statement.
QList<Product> rowsInOrder(SqliteConnection& c, const std::vector<qint64>& rowids) {
  QHash<qint64, std::size_t> at;
  QString list = QStringLiteral("[");
  for (std::size_t k = 0; k < rowids.size(); ++k) {
    at.insert(rowids[k], k);
    if (k > 0) list += QLatin1Char(',');
    list += QString::number(rowids[k]);
  }
  list += QLatin1Char(']');
  Statement rows = c.prepare(QStringLiteral("SELECT rowid AS page_rowid, * FROM products WHERE rowid") +
                             QLatin1String(inIdList));
  rows.bind(1, list);
  StatementRowReader reader(rows.handle());
  std::vector<std::optional<Product>> placed(rowids.size());
  while (rows.step()) placed[at.value(rows.int64(0))] = tables::products().map(reader);
  QList<Product> out;
  out.reserve(static_cast<qsizetype>(rowids.size()));
  for (auto& row : placed)
    if (row) out.push_back(std::move(*row));
  return out;
}

std::optional<QString> presentText(const Value<QString>& v) { return v.isPresent() ? v.value() : std::nullopt; }

}  // namespace

// ---------------------------------------------------------------- kept search order

void SearchOrder::walk(SqliteConnection& c, const QString& orgId, const WordSearch& words) {
  const QString holdsAll = words.nameHoldsAllSql(QStringLiteral("products."));
  const SearchQuery q = searchQuery(c, words, QStringLiteral("products.rowid, products.name, ") + holdsAll);
  Statement st = c.prepare(q.from + words.filterSql(q.table));
  // The selected flag's patterns come first in the text, so they take the first numbers.
  bindSearch(st, q, orgId, words, words.bindOrder(st, 1));
  sqlite3_stmt* h = st.handle();
  while (st.step()) {
    const OrderKey key = keyAt(h, 0, 1, 2);
    keys_.push_back({key.rowid, names_.size(), static_cast<std::uint32_t>(key.nameBytes),
                     static_cast<std::uint8_t>(key.holdsAll), key.nameNull});
    names_.append(key.name, key.nameBytes);
  }
}

void SearchOrder::orderUpTo(std::size_t end) {
  if (end <= ordered_) return;
  const char* names = names_.data();
  const auto before = [names](const Key& a, const Key& b) {
    const auto order = [names](const Key& k) {
      return OrderKey{k.holdsAll, k.nameNull, names + k.nameAt, k.nameBytes, k.rowid};
    };
    return comesBefore(order(a), order(b));
  };
  // The keys not yet ordered are split at `end` (those before it come before every one
  // after it), and only the part up to `end` is sorted: a page costs the matches' count,
  // not a sort of them all.
  const auto from = keys_.begin() + static_cast<std::ptrdiff_t>(ordered_);
  const auto to = keys_.begin() + static_cast<std::ptrdiff_t>(end);
  std::nth_element(from, to, keys_.end(), before);
  std::sort(from, to, before);
  ordered_ = end;
}

// ---------------------------------------------------------------- cores

QList<Product> ProductsDao::search(SqliteConnection& c, const QString& orgId, const QString& query, LikeText text) {
  const WordSearch words(query, text);
  if (!words.hasWords()) return listByOrg(c, orgId);
  return runSearchAll(c, orgId, words);
}

QList<Product> ProductsDao::searchPaged(SqliteConnection& c, const QString& orgId, const QString& query, qint64 limit,
                                        qint64 offset, LikeText text) {
  return runSearchPage(c, orgId, WordSearch(query, text), limit, offset);
}

// With words, the walk reads only each match's order keys; the page's rows are read
// whole afterwards, by rowid. SQLite's ORDER BY ... LIMIT would build every match's whole
// row for its sorter, and a count would walk the matches a second time. With `kept`, the
// keys stay after the walk: a further page of the same search, the catalogue unchanged,
// orders a little more of them and reads its rows, without walking the matches again.
SearchPage ProductsDao::searchPage(SqliteConnection& c, const QString& orgId, const QString& query, qint64 limit,
                                   qint64 offset, SearchOrder* kept) {
  const WordSearch words(query);
  if (!words.hasWords()) {
    // Without words the name index holds the rows in their order: the page is read alone,
    // and the count comes from the organisation's index without reading a row.
    SearchPage page;
    page.total = selectInt(c, QStringLiteral("SELECT COUNT(*) FROM products WHERE org_id = ? AND active = 1"), orgId);
    if (limit > 0 && offset < page.total) page.rows = runSearchPage(c, orgId, words, limit, std::max<qint64>(offset, 0));
    return page;
  }
  SearchOrder fresh;
  SearchOrder& order = kept ? *kept : fresh;
  std::lock_guard lock(order.mutex_);
  const SearchOrder::Version version{c.handle(), c.totalChanges(), selectInt(c, QStringLiteral("PRAGMA data_version")),
                                     orgId, words.patterns};
  if (!order.walked_ || !(order.version_ == version)) {
    order.walked_ = false;
    order.keys_ = {};  // a large earlier search gives its memory back
    order.names_ = {};
    order.ordered_ = 0;
    order.walk(c, orgId, words);
    order.version_ = version;
    order.walked_ = true;
  }
  SearchPage page;
  page.total = static_cast<qint64>(order.keys_.size());
  const std::size_t first = static_cast<std::size_t>(std::clamp<qint64>(offset, 0, page.total));
  const std::size_t end = static_cast<std::size_t>(std::clamp<qint64>(std::max<qint64>(offset, 0) + std::max<qint64>(limit, 0), 0, page.total));
  if (first == end) return page;
  order.orderUpTo(end);
  std::vector<qint64> rowids;
  rowids.reserve(end - first);
  for (std::size_t k = first; k < end; ++k) rowids.push_back(order.keys_[k].rowid);
  page.rows = rowsInOrder(c, rowids);
  return page;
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

QList<Product> ProductsDao::byRootCategory(SqliteConnection& c, const QString& orgId, const QString& root,
                                          qint64 limit) {
  // instr() lets through only paths that hold the root somewhere, without reading the
  // other rows whole; the root itself is then matched exactly, and the walk stops at
  // `limit` (the name index gives the rows in order, so no sorter reads every match).
  Statement st = c.prepare(QStringLiteral(
      "SELECT * FROM products WHERE org_id = ? AND active = 1 AND category_path IS NOT NULL "
      "AND instr(category_path, ?) > 0 ORDER BY search_name ASC"));
  st.bindAll(orgId, root);
  StatementRowReader row(st.handle());
  QList<Product> out;
  if (root.isEmpty() || limit == 0) return out;
  while (st.step()) {
    Product p = tables::products().map(row);
    if (rootOfPath(p.categoryPath) != root) continue;
    out.push_back(std::move(p));
    if (limit > 0 && out.size() >= limit) break;
  }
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

Future<QList<Product>> ProductsDao::search(const QString& orgId, const QString& query) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::search(c, orgId, query); });
}

Future<QList<Product>> ProductsDao::searchPaged(const QString& orgId, const QString& query, qint64 limit,
                                                 qint64 offset) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::searchPaged(c, orgId, query, limit, offset); });
}

Future<qint64> ProductsDao::searchCount(const QString& orgId, const QString& query) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::searchCount(c, orgId, query); });
}

Future<QList<Product>> ProductsDao::listByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::listByOrg(c, orgId); });
}

Future<QList<Product>> ProductsDao::pinnedByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::pinnedByOrg(c, orgId); });
}

Future<std::optional<Product>> ProductsDao::findById(const QString& id) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findById(c, id); });
}

Future<QList<Product>> ProductsDao::findByIds(const QStringList& ids) {
  if (ids.isEmpty()) return readyFuture(QList<Product>{});
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findByIds(c, ids); });
}

Future<std::optional<Product>> ProductsDao::findBySkuInOrg(const QString& orgId, const QString& sku) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findBySkuInOrg(c, orgId, sku); });
}

Future<std::optional<Product>> ProductsDao::findByBarcodeInOrg(const QString& orgId, const QString& barcode) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findByBarcodeInOrg(c, orgId, barcode); });
}

Future<std::optional<Product>> ProductsDao::findByScalePluInOrg(const QString& orgId, const QString& scalePlu) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::findByScalePluInOrg(c, orgId, scalePlu); });
}

Future<QList<Product>> ProductsDao::byRootCategory(const QString& orgId, const QString& root, qint64 limit) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::byRootCategory(c, orgId, root, limit); });
}

Future<QList<RootCategory>> ProductsDao::rootCategories(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::rootCategories(c, orgId); });
}

Future<QList<ProductPackItem>> ProductsDao::packItemsFor(const QString& packProductId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::packItemsFor(c, packProductId); });
}

Future<QList<ProductPackItem>> ProductsDao::packItemsForAll(const QStringList& packProductIds) {
  if (packProductIds.isEmpty()) return readyFuture(QList<ProductPackItem>{});
  return db_.read([=](SqliteConnection& c) { return ProductsDao::packItemsForAll(c, packProductIds); });
}

Future<QList<Product>> ProductsDao::packsContaining(const QString& componentProductId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::packsContaining(c, componentProductId); });
}

Future<void> ProductsDao::replacePackItems(const QString& packProductId,
                                            const QList<ProductPackItemsCompanion>& items) {
  return db_.write(kPackItems,
                   [=](SqliteConnection& c) { ProductsDao::replacePackItems(c, packProductId, items); });
}

Future<void> ProductsDao::upsertAll(const QList<ProductsCompanion>& rows) {
  if (rows.isEmpty()) return readyFuture();
  return db_.write(kProducts, [=](SqliteConnection& c) { ProductsDao::upsertAll(c, rows); });
}

Future<void> ProductsDao::deleteById(const QString& id) {
  return db_.write(kProducts, [=](SqliteConnection& c) { ProductsDao::deleteById(c, id); });
}

Future<qint64> ProductsDao::countByOrg(const QString& orgId) {
  return db_.read([=](SqliteConnection& c) { return ProductsDao::countByOrg(c, orgId); });
}

Future<QMap<QString, QString>> ProductsDao::weighedStockUnits() {
  return db_.read([](SqliteConnection& c) { return ProductsDao::weighedStockUnits(c); });
}

Future<void> ProductsDao::refreshSearchColumns() {
  return db_.write(kProducts, [](SqliteConnection& c) { ProductsDao::refreshSearchColumns(c); });
}

}  // namespace morvia::db
