#pragma once
// The terminal's price list at the counter: every product or service the counter finds
// is sold at its list price wherever the list has an active entry for it. The local
// price-list table holds the one list the server assigns to this terminal. When its
// entries cannot be read, the counter says so (PriceListUnreadable) rather than charge
// catalogue prices in silence.
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"
#include "features/pos/domain/pos_search_hit.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

class SessionNotifier;
namespace db {
class AppDatabase;
class SqliteConnection;
struct ListPrice;
}  // namespace db

// The terminal's price list could not be read: the items it would price are not sold
// at another price.
class PriceListUnreadable : public Failure {
 public:
  explicit PriceListUnreadable(QString detail);
};

class PosPriceListResolver {
 public:
  PosPriceListResolver(std::shared_ptr<db::AppDatabase> database, std::shared_ptr<SessionNotifier> session);

  // The list in the same order with list prices applied; fails with PriceListUnreadable.
  [[nodiscard]] Future<QList<ProductEntity>> products(const QList<ProductEntity>& items);
  [[nodiscard]] Future<QList<ServiceEntity>> services(const QList<ServiceEntity>& items);
  [[nodiscard]] Future<std::optional<ProductEntity>> product(const std::optional<ProductEntity>& item);
  // Both lists priced and merged (mergeSearchHits for `query`) in one worker job.
  [[nodiscard]] Future<QList<PosSearchHit>> pricedHits(const QList<ProductEntity>& products, const QString& query,
                                          const QList<ServiceEntity>& services);

  // ---- cores, on the worker's connection (one job with the lookup that found the items);
  // they throw PriceListUnreadable ----
  static QList<ProductEntity> products(db::SqliteConnection& c, const QString& orgId, QList<ProductEntity> items);
  static QList<ServiceEntity> services(db::SqliteConnection& c, const QString& orgId, QList<ServiceEntity> items);

  // An item with an entry takes its gross price (a service its net price too); the
  // others stay as they are. An empty map gives the very same list.
  static QList<ProductEntity> applyPrices(QList<ProductEntity> items, const QMap<QString, db::ListPrice>& prices);
  static QList<ServiceEntity> applyPrices(QList<ServiceEntity> items, const QMap<QString, db::ListPrice>& prices);

 private:
  QString orgId() const;

  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<SessionNotifier> session_;
};

extern const Provider<PosPriceListResolver> posPriceListResolverProvider;

}  // namespace morvia
