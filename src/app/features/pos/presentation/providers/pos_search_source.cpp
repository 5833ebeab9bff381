#include "features/pos/presentation/providers/pos_search_source.h"

#include "core/providers/future_steps.h"
#include "core/providers/on_ui.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/data/pos_price_list_resolver.h"
#include "features/pos/data/pos_remote_catalog.h"

namespace morvia {

namespace {

// A server list that fails counts as empty beside the other one, and goes to the log.
template <class T>
Future<QList<T>> guarded(QObject* context, const std::function<Future<QList<T>>()>& start) {
  return recoverOnUi(attempt(start), context, [](const Failure& failure) {
    reportFailure(QStringLiteral("[POS] búsqueda en el servidor"))(failure);
    return QList<T>{};
  });
}

template <class T>
Future<QList<T>> none() {
  return readyFuture(QList<T>{});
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
  return thenOnUi(local, context, [this, key, context](const LocalHits& hits) {
    if (hits) return readyFuture(*hits);
    if (key.orgId.isEmpty()) return readyFuture(QList<PosSearchHit>{});
    return searchServer(key, context);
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
  return thenOnUi(products, context, [this, key, context, services](QList<ProductEntity> remoteProducts) {
    return thenOnUi(services, context, [this, key, remoteProducts](QList<ServiceEntity> remoteServices) {
      return prices_->pricedHits(remoteProducts, key.search, remoteServices);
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
