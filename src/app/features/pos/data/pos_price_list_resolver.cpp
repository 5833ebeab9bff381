/*
 * Puts the terminal's list prices on products and services already found. The static cores collect
 * the ids, read the matching entries on the given connection and overlay them by id; the instance
 * methods wrap those cores in a database job for items that came from elsewhere. A failed read is
 * thrown as PriceListUnreadable, so the caller gets an error and no items.
 */
#include "features/pos/data/pos_price_list_resolver.h"

#include "core/session/session_provider.h"
#include "database/app_database.h"
#include "database/daos/promotions_dao.h"
#include "database/database_providers.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

// Works for products and services alike, as both have an id. Repeated ids are kept; applyPrices
// looks each item up by itself, so duplicates get the same price.
template <class Item>
QStringList idsOf(const QList<Item>& items) {
  QStringList ids;
  ids.reserve(items.size());
  for (const Item& item : items) ids << item.id;
  return ids;
}

// The entries of the list for these items.
QMap<QString, db::ListPrice> readPrices(db::SqliteConnection& c, const QString& orgId, const QString& kind,
                                        const QStringList& ids) {
  // Whatever the read throws becomes PriceListUnreadable, so callers have one type to recognise.
  // The original error must be taken inside the catch block, where current_exception still holds
  // it; its detail travels along.
  try {
    return db::PriceListDao::activePrices(c, orgId, kind, ids);
  } catch (...) {
    throw PriceListUnreadable(Failure::from(std::current_exception()).detail());
  }
}

}  // namespace

PriceListUnreadable::PriceListUnreadable(QString detail)
    : Failure(QStringLiteral("No se pudo leer la lista de precios de este terminal."), 0,
              std::move(detail)) {}

PosPriceListResolver::PosPriceListResolver(std::shared_ptr<db::AppDatabase> database,
                                           std::shared_ptr<SessionNotifier> session)
    : database_(std::move(database)), session_(std::move(session)) {}

QString PosPriceListResolver::orgId() const {
  const auto current = session_->session();
  return current ? current->orgId : QString();
}

QList<ProductEntity> PosPriceListResolver::applyPrices(QList<ProductEntity> items,
                                                       const QMap<QString, db::ListPrice>& prices) {
  // Returning here also spares a copy: the loop below takes mutable references, which makes QList
  // detach from any list it shares data with.
  if (prices.isEmpty()) return items;
  // The presence of an entry decides, not its value: a product at 1000 with an entry of 900
  // becomes 900, one without an entry stays at 1000, and an entry of 0 gives 0.
  for (ProductEntity& p : items)
    if (auto it = prices.constFind(p.id); it != prices.constEnd()) p.unitPriceCents = it->unitPriceCents;
  return items;
}

QList<ServiceEntity> PosPriceListResolver::applyPrices(QList<ServiceEntity> items,
                                                       const QMap<QString, db::ListPrice>& prices) {
  if (prices.isEmpty()) return items;
  for (ServiceEntity& s : items) {
    // Gross and net are taken from the same entry, so a service does not end up with a list gross
    // beside a catalogue net.
    if (auto it = prices.constFind(s.id); it != prices.constEnd()) {
      s.unitPriceCents = it->unitPriceCents;
      s.netPriceCents = it->netPriceCents;
    }
  }
  return items;
}

QList<ProductEntity> PosPriceListResolver::products(db::SqliteConnection& c, const QString& orgId,
                                                    QList<ProductEntity> items) {
  // Nothing to price means no read, so an empty lookup cannot fail because of the price list.
  if (items.isEmpty()) return items;
  return applyPrices(std::move(items), readPrices(c, orgId, QStringLiteral("product"), idsOf(items)));
}

QList<ServiceEntity> PosPriceListResolver::services(db::SqliteConnection& c, const QString& orgId,
                                                    QList<ServiceEntity> items) {
  if (items.isEmpty()) return items;
  return applyPrices(std::move(items), readPrices(c, orgId, QStringLiteral("service"), idsOf(items)));
}

Future<QList<ProductEntity>> PosPriceListResolver::products(const QList<ProductEntity>& items) {
  // An empty list is answered at once, without a database job.
  if (items.isEmpty()) return readyFuture(items);
  // The job works on its own copy of the list, so the caller's items keep their prices.
  return database_->read([org = orgId(), items](db::SqliteConnection& c) { return products(c, org, items); });
}

Future<QList<ServiceEntity>> PosPriceListResolver::services(const QList<ServiceEntity>& items) {
  if (items.isEmpty()) return readyFuture(items);
  return database_->read([org = orgId(), items](db::SqliteConnection& c) { return services(c, org, items); });
}

Future<std::optional<ProductEntity>> PosPriceListResolver::product(const std::optional<ProductEntity>& item) {
  if (!item) return readyFuture(std::optional<ProductEntity>{});
  // The return type is spelled out because value(0) gives a plain ProductEntity, while the future
  // must carry an optional.
  return database_->read([org = orgId(), item](db::SqliteConnection& c) -> std::optional<ProductEntity> {
    return products(c, org, {*item}).value(0);
  });
}

// If either list cannot be priced, the whole result fails; products are not returned without their
// services.
Future<QList<PosSearchHit>> PosPriceListResolver::pricedHits(const QList<ProductEntity>& products,
                                                              const QString& query,
                                                              const QList<ServiceEntity>& services) {
  // The lists are the server's, at most 80 of each, so ordering them here stays cheap.
  return database_->read([org = orgId(), products, query, services](db::SqliteConnection& c) {
    // The class name is needed: the parameters products and services hide the static functions of
    // the same names.
    return mergeSearchHits(PosPriceListResolver::products(c, org, products), query,
                           PosPriceListResolver::services(c, org, services));
  });
}

const Provider<PosPriceListResolver> posPriceListResolverProvider{
    [](Scope& scope) {
      return std::make_shared<PosPriceListResolver>(scope.read(db::appDatabaseProvider), scope.read(sessionProvider));
    },
    "posPriceListResolverProvider"};

}  // namespace morvia
