#include "features/pos/presentation/providers/pos_search_source.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/data/pos_price_list_resolver.h"
#include "features/pos/data/pos_remote_catalog.h"

namespace morvia {

const QString kPosServerSearchFailed =
    QStringLiteral("No se pudo buscar en el servidor: no hay conexión o no respondió.");

QString posSearchFailureText(const Failure& failure) {
  return failure.message() + QStringLiteral("\nEl producto puede existir. Presiona Enter para buscar de nuevo.");
}

namespace {

// A server list, or none when it failed (the failure goes to the log).
template <class T>
Future<std::optional<QList<T>>> guarded(QObject* context, const std::function<Future<QList<T>>()>& start) {
  return recoverOnUi(thenOnUi(attempt(start), context, [](QList<T> list) { return std::optional<QList<T>>(std::move(list)); }),
                     context, [](const Failure& failure) {
                       reportFailure(QStringLiteral("[POS] búsqueda en el servidor"))(failure);
                       return std::optional<QList<T>>();
                     });
}

template <class T>
Future<std::optional<QList<T>>> none() {
  return readyFuture(std::optional<QList<T>>(QList<T>{}));
}

}  // namespace

PosSearchSource::PosSearchSource(std::shared_ptr<PosCatalogLocalDatasource> local,
                                 std::shared_ptr<PosRemoteCatalog> remote, std::shared_ptr<PosPriceListResolver> prices)
    : local_(std::move(local)), remote_(std::move(remote)), prices_(std::move(prices)) {}

Future<QList<PosSearchHit>> PosSearchSource::search(const PosSearchKey& key, QObject* context) const {
  // Both local lists in one worker job, which also merges and orders them; products
  // need the terminal's store. A job that fails fails the search (the window shows it),
  // never reading as "nothing found".
  const bool withProducts = key.sells != OrgSells::services && !key.storeId.isEmpty();
  const bool withServices = key.sells != OrgSells::products;
  using LocalHits = std::optional<QList<PosSearchHit>>;
  QFuture<LocalHits> local = withProducts || withServices
                                 ? attempt([&] { return local_->searchHits(key.search, withProducts, withServices); })
                                 : readyFuture(LocalHits{});
  return thenOnUi(
      local, context,
      [this, key, context](const LocalHits& hits) {
        if (hits) return readyFuture(*hits);
        if (key.orgId.isEmpty()) return readyFuture(QList<PosSearchHit>{});
        return searchServer(key, context);
      },
      [](const Failure& failure) -> Future<QList<PosSearchHit>> {
        // The window says it in the cashier's words; the database's own stays in the log.
        if (failure.is<PriceListUnreadable>()) throw failure;
        reportFailure(QStringLiteral("[POS] búsqueda en el catálogo local"))(failure);
        throw Failure(QStringLiteral("No se pudo leer el catálogo de este terminal."), failure);
      });
}

Stream<qint64> PosSearchSource::changes() const { return local_->catalogueChanges(); }

void PosSearchSource::release(QList<PosSearchHit> hits) const { local_->release(std::move(hits)); }

Future<QList<PosSearchHit>> PosSearchSource::searchServer(const PosSearchKey& key, QObject* context) const {
  auto products = key.sells != OrgSells::services
                      ? guarded<ProductEntity>(context, [this, key] { return remote_->searchProducts(key.search); })
                      : none<ProductEntity>();
  auto services = key.sells != OrgSells::products
                      ? guarded<ServiceEntity>(context, [this, key] { return remote_->searchServices(key.search); })
                      : none<ServiceEntity>();
  using Products = std::optional<QList<ProductEntity>>;
  using Services = std::optional<QList<ServiceEntity>>;
  return thenOnUi(products, context, [this, key, context, services](const Products& remoteProducts) {
    return thenOnUi(services, context, [this, key, remoteProducts](const Services& remoteServices) {
      // A list that failed beside one that found something leaves the found ones on show;
      // with nothing found, the search failed: the product may well exist.
      const bool failed = !remoteProducts || !remoteServices;
      const bool found = (remoteProducts && !remoteProducts->isEmpty()) || (remoteServices && !remoteServices->isEmpty());
      if (failed && !found) return failedFuture<QList<PosSearchHit>>(Failure(kPosServerSearchFailed));
      return prices_->pricedHits(remoteProducts.value_or(QList<ProductEntity>{}), key.search,
                                 remoteServices.value_or(QList<ServiceEntity>{}));
    });
  });
}

const Provider<PosSearchSource> posSearchSourceProvider{
    [](Scope& scope) {
      return std::make_shared<PosSearchSource>(scope.read(posCatalogLocalDatasourceProvider),
                                               scope.read(posRemoteCatalogProvider),
                                               scope.read(posPriceListResolverProvider));
    },
    "posSearchSourceProvider"};

}  // namespace morvia
