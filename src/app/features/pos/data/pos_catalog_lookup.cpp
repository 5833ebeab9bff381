/*
 * Answers the counter's lookups from the local database: one product by code, lists by words or
 * root category, the quick products and a merged product and service search. The instance methods
 * read the organisation from the session at the call, then hand a database job to a static core,
 * which turns rows into entities and passes them to PosPriceListResolver on the same connection.
 * The watch methods run those same cores again when a followed table changes. An unreadable price
 * list throws out of the core, so the lookup fails instead of returning catalogue prices.
 */
#include "features/pos/data/pos_catalog_lookup.h"

#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/daos/local_sales_dao.h"
#include "database/daos/products_dao.h"
#include "database/daos/services_dao.h"
#include "database/database_providers.h"
#include "features/pos/data/pos_price_list_resolver.h"

#include <QtCore/QSet>

namespace morvia {

namespace {

// Empty without a session. The session is read once into a local, so the test and the use of orgId
// see the same value.
QString orgOf(const SessionNotifier& session) {
  const auto current = session.session();
  return current ? current->orgId : QString();
}

// Keeps the number and order of the rows; the callers rely on this, since the order of a search or
// of the pinned products is decided by the query.
QList<ProductEntity> entities(const QList<db::Product>& rows) {
  QList<ProductEntity> out;
  out.reserve(rows.size());
  for (const db::Product& r : rows) out << productFromRow(r);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- products

PosCatalogLocalDatasource::PosCatalogLocalDatasource(std::shared_ptr<db::AppDatabase> database,
                                                     std::shared_ptr<SessionNotifier> session)
    : database_(std::move(database)), session_(std::move(session)) {}

QString PosCatalogLocalDatasource::orgId() const { return orgOf(*session_); }

// A code with no match returns before the price list is read, so an unknown barcode gives an empty
// result even when the list is unreadable. For a known one that failure is thrown.
std::optional<ProductEntity> PosCatalogLocalDatasource::findByCode(db::SqliteConnection& c, const QString& orgId,
                                                                   Code kind, const QString& code) {
  // The switch has no default: a new kind of code without its own case would leave the row empty
  // and read as "not found".
  std::optional<db::Product> row;
  switch (kind) {
    case Code::barcode: row = db::ProductsDao::findByBarcodeInOrg(c, orgId, code); break;
    case Code::sku: row = db::ProductsDao::findBySkuInOrg(c, orgId, code); break;
    case Code::scalePlu: row = db::ProductsDao::findByScalePluInOrg(c, orgId, code); break;
  }
  if (!row) return std::nullopt;
  // One product goes in and the resolver neither adds nor drops items, so value(0) is that
  // product.
  return PosPriceListResolver::products(c, orgId, {productFromRow(*row)}).value(0);
}

QList<ProductEntity> PosCatalogLocalDatasource::search(db::SqliteConnection& c, const QString& orgId,
                                                       const QString& query) {
  // The limit is applied by the query, before pricing, so at most kMostHits ids are looked up in
  // the price list.
  return PosPriceListResolver::products(
      c, orgId, entities(db::ProductsDao::searchPaged(c, orgId, query, kMostHits, 0, db::LikeText::plain)));
}

QList<ProductEntity> PosCatalogLocalDatasource::byCategory(db::SqliteConnection& c, const QString& orgId,
                                                           const QString& rootName) {
  return PosPriceListResolver::products(c, orgId, entities(db::ProductsDao::byRootCategory(c, orgId, rootName, kMostHits)));
}

// Pinned products come first and are not cut, even beyond kQuickProducts; best sellers fill the
// places left. The result can be shorter than 12 when the store has sold too few other products.
QList<ProductEntity> PosCatalogLocalDatasource::quickProducts(db::SqliteConnection& c, const QString& orgId,
                                                              const QString& storeId) {
  const QList<db::Product> pinned = db::ProductsDao::pinnedByOrg(c, orgId);
  // Used to drop best sellers that are already pinned, so that a product does not take two tiles.
  QSet<QString> pinnedIds;
  for (const db::Product& p : pinned) pinnedIds.insert(p.id);

  QStringList topIds;
  for (const db::TopLocalProductRow& top : db::LocalSalesDao::topSoldProducts(c, storeId))
    if (!pinnedIds.contains(top.productId)) topIds << top.productId;
  // Best sellers in best-seller order; a deleted or deactivated product is left out,
  // and so is one of another organisation.
  QHash<QString, db::Product> found;
  // Neither the best-seller query nor findByIds is given the organisation, so it is checked here,
  // together with the active flag. The hash serves lookup by id only; the order comes from topIds.
  for (const db::Product& p : db::ProductsDao::findByIds(c, topIds))
    if (p.active && p.orgId == orgId) found.insert(p.id, p);

  QList<ProductEntity> out = entities(pinned);
  // Places left for best sellers: 5 pinned leave 7, while 15 pinned give -3, clamped to 0, and the
  // 15 stay.
  const qsizetype room = std::clamp<qsizetype>(kQuickProducts - pinned.size(), 0, kQuickProducts);
  for (const QString& id : topIds) {
    // Counts the best sellers really added, not the ids tried, so a skipped id uses up no place:
    // with room for 7 and ten ids of which two were not found, the first 7 of the other eight are
    // taken.
    if (out.size() - pinned.size() >= room) break;
    if (auto it = found.constFind(id); it != found.constEnd()) out << productFromRow(*it);
  }
  // Pinned products and best sellers are priced together, after the list is complete, with a
  // single read of the price list.
  return PosPriceListResolver::products(c, orgId, std::move(out));
}

std::optional<QList<PosSearchHit>> PosCatalogLocalDatasource::searchHits(db::SqliteConnection& c, const QString& orgId,
                                                                         const QString& query, bool withProducts,
                                                                         bool withServices) {
  // A list that cannot be read fails the search: it never reads as "nothing found".
  QList<ProductEntity> products = withProducts ? search(c, orgId, query) : QList<ProductEntity>{};
  // Both searches run on the same connection within one job, and an exception from either leaves
  // before anything is merged, so half a result is not delivered.
  QList<ServiceEntity> services =
      withServices ? PosServicesLocalDatasource::search(c, orgId, query) : QList<ServiceEntity>{};
  // No hits is told as nullopt rather than an empty list; a caller must test the optional before
  // using the list.
  if (products.isEmpty() && services.isEmpty()) return std::nullopt;
  return mergeSearchHits(std::move(products), query, std::move(services));
}

Future<std::optional<ProductEntity>> PosCatalogLocalDatasource::find(Code kind, const QString& code) {
  // The organisation, kind and code are captured by value because the job can outlive this call. A
  // change of session after the call does not affect it.
  return database_->read([org = orgId(), kind, code](db::SqliteConnection& c) { return findByCode(c, org, kind, code); });
}

Future<std::optional<ProductEntity>> PosCatalogLocalDatasource::findByBarcode(const QString& code) {
  return find(Code::barcode, code);
}
Future<std::optional<ProductEntity>> PosCatalogLocalDatasource::findBySku(const QString& code) {
  return find(Code::sku, code);
}
Future<std::optional<ProductEntity>> PosCatalogLocalDatasource::findByScalePlu(const QString& plu) {
  return find(Code::scalePlu, plu);
}

Future<QList<ProductEntity>> PosCatalogLocalDatasource::search(const QString& query) {
  // With the connection as first argument this picks the static overload. The lambda does not
  // capture this, so the job does not depend on the datasource still existing.
  return database_->read([org = orgId(), query](db::SqliteConnection& c) { return search(c, org, query); });
}

Future<QList<ProductEntity>> PosCatalogLocalDatasource::byCategory(const QString& rootName) {
  return database_->read([org = orgId(), rootName](db::SqliteConnection& c) { return byCategory(c, org, rootName); });
}

Future<std::optional<QList<PosSearchHit>>> PosCatalogLocalDatasource::searchHits(const QString& query,
                                                                                  bool withProducts,
                                                                                  bool withServices) {
  return database_->read([org = orgId(), query, withProducts, withServices](db::SqliteConnection& c) {
    return searchHits(c, org, query, withProducts, withServices);
  });
}

// QList shares its data between copies, so the caller should move its hits in: if it keeps a copy,
// the last reference, and the cost of freeing the entities, stays with the caller.
void PosCatalogLocalDatasource::release(QList<PosSearchHit> hits) { database_->dropOnWorker(std::move(hits)); }

Future<QList<db::RootCategory>> PosCatalogLocalDatasource::categories() {
  return database_->read([org = orgId()](db::SqliteConnection& c) { return db::ProductsDao::rootCategories(c, org); });
}

Future<QList<ProductEntity>> PosCatalogLocalDatasource::quickProducts(const QString& storeId) {
  return database_->read(
      [org = orgId(), storeId](db::SqliteConnection& c) { return quickProducts(c, org, storeId); });
}

// The sales are not among these tables, so a new sale does not by itself refresh the followed
// quick products; their best-seller order is read again at the next catalogue or price change.
QSet<QString> PosCatalogLocalDatasource::catalogueTables() {
  return {QStringLiteral("products"), QStringLiteral("price_list_items")};
}

// The organisation is fixed when the stream is made; after a change of session the caller must ask
// for a new stream.
Stream<QList<ProductEntity>> PosCatalogLocalDatasource::watchQuickProducts(const QString& storeId) {
  return database_->watchDistinct<QList<ProductEntity>>(
      catalogueTables(), [org = orgId(), storeId](db::SqliteConnection& c) {
        // An empty store skips the lookup, pinned products included. The one-shot quickProducts
        // has no such test and would still return the pinned ones.
        return storeId.isEmpty() ? QList<ProductEntity>{} : quickProducts(c, org, storeId);
      });
}

Stream<QList<db::RootCategory>> PosCatalogLocalDatasource::watchCategories() {
  return database_->watchDistinct<QList<db::RootCategory>>(
      catalogueTables(), [org = orgId()](db::SqliteConnection& c) { return db::ProductsDao::rootCategories(c, org); });
}

Stream<QList<ProductEntity>> PosCatalogLocalDatasource::watchByCategory(const QString& rootName) {
  return database_->watchDistinct<QList<ProductEntity>>(
      catalogueTables(), [org = orgId(), rootName](db::SqliteConnection& c) { return byCategory(c, org, rootName); });
}

// The number is a signal to search again, not a count of products: it carries no meaning beyond
// being different from the last one.
Stream<qint64> PosCatalogLocalDatasource::catalogueChanges() {
  QSet<QString> tables = catalogueTables();
  // Services are added here because the search shows them, while the lists that use
  // catalogueTables do not.
  tables.insert(QStringLiteral("services"));
  // The connection's count of changed rows: it moves with every write, so a re-run
  // announced for a write the first read already saw delivers nothing.
  return database_->watchDistinct<qint64>(tables, [](db::SqliteConnection& c) { return qint64(c.totalChanges()); });
}

// ---------------------------------------------------------------- services

PosServicesLocalDatasource::PosServicesLocalDatasource(std::shared_ptr<db::AppDatabase> database,
                                                       std::shared_ptr<SessionNotifier> session)
    : database_(std::move(database)), session_(std::move(session)) {}

QList<ServiceEntity> PosServicesLocalDatasource::search(db::SqliteConnection& c, const QString& orgId,
                                                        const QString& query) {
  // Built in the order of the query, which pricing keeps; as with products, the limit comes before
  // the price list is read.
  QList<ServiceEntity> out;
  for (const db::Service& r : db::ServicesDao::search(c, orgId, query, db::LikeText::plain, kMostHits))
    out << serviceFromRow(r);
  return PosPriceListResolver::services(c, orgId, std::move(out));
}

// Like the product search, takes the organisation at the call and runs the static overload in the
// job.
Future<QList<ServiceEntity>> PosServicesLocalDatasource::search(const QString& query) {
  return database_->read([org = orgOf(*session_), query](db::SqliteConnection& c) { return search(c, org, query); });
}

// ---------------------------------------------------------------- providers

const Provider<PosCatalogLocalDatasource> posCatalogLocalDatasourceProvider{
    [](Scope& scope) {
      return std::make_shared<PosCatalogLocalDatasource>(scope.read(db::appDatabaseProvider),
                                                         scope.read(sessionProvider));
    },
    "posCatalogLocalDatasourceProvider"};

const Provider<PosServicesLocalDatasource> posServicesLocalDatasourceProvider{
    [](Scope& scope) {
      return std::make_shared<PosServicesLocalDatasource>(scope.read(db::appDatabaseProvider),
                                                          scope.read(sessionProvider));
    },
    "posServicesLocalDatasourceProvider"};

}  // namespace morvia
