#include "features/pos/presentation/providers/pos_search_source.h"

#include "core/providers/future_steps.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/data/pos_price_list_resolver.h"
#include "features/pos/data/pos_remote_catalog.h"

namespace morvia {

namespace {

// A source that fails counts as an empty list.
template <class T>
QFuture<QList<T>> guarded(QObject* context, const std::function<QFuture<QList<T>>()>& start) {
  return recoverOnUi(attempt(start), context, [](const Failure&) { return QList<T>{}; });
}

template <class T>
QFuture<QList<T>> none() {
  return readyFuture(QList<T>{});
}

}  // namespace

PosSearchSource::PosSearchSource(std::shared_ptr<PosCatalogLocalDatasource> products,
                                 std::shared_ptr<PosServicesLocalDatasource> services,
                                 std::shared_ptr<PosRemoteCatalog> remote, std::shared_ptr<PosPriceListResolver> prices)
    : products_(std::move(products)),
      services_(std::move(services)),
      remote_(std::move(remote)),
      prices_(std::move(prices)) {}

QFuture<QList<PosSearchHit>> PosSearchSource::search(const PosSearchKey& key, QObject* context) const {
  // Both local searches run at once; products need the terminal's store.
  auto products = key.sells != OrgSells::services && !key.storeId.isEmpty()
                      ? guarded<ProductEntity>(context, [this, key] { return products_->search(key.search); })
                      : none<ProductEntity>();
  auto services = key.sells != OrgSells::products
                      ? guarded<ServiceEntity>(context, [this, key] { return services_->search(key.search); })
                      : none<ServiceEntity>();
  return thenOnUi(products, context, [this, key, context, services](QList<ProductEntity> localProducts) {
    return thenOnUi(services, context,
                    [this, key, context, localProducts](QList<ServiceEntity> localServices) {
                      if (!localProducts.isEmpty() || !localServices.isEmpty())
                        return readyFuture(mergeSearchHits(localProducts, key.search, localServices));
                      if (key.orgId.isEmpty()) return readyFuture(QList<PosSearchHit>{});
                      return searchServer(key, context);
                    });
  });
}

Stream<qint64> PosSearchSource::changes() const { return products_->catalogueChanges(); }

QFuture<QList<PosSearchHit>> PosSearchSource::searchServer(const PosSearchKey& key, QObject* context) const {
  auto products = key.sells != OrgSells::services
                      ? guarded<ProductEntity>(context, [this, key] { return remote_->searchProducts(key.search); })
                      : none<ProductEntity>();
  auto services = key.sells != OrgSells::products
                      ? guarded<ServiceEntity>(context, [this, key] { return remote_->searchServices(key.search); })
                      : none<ServiceEntity>();
  return thenOnUi(products, context, [this, key, context, services](QList<ProductEntity> remoteProducts) {
    return thenOnUi(services, context, [this, key, context, remoteProducts](QList<ServiceEntity> remoteServices) {
      return thenOnUi(prices_->products(remoteProducts), context,
                      [this, key, context, remoteServices](QList<ProductEntity> pricedProducts) {
                        return thenOnUi(prices_->services(remoteServices), context,
                                        [key, pricedProducts](QList<ServiceEntity> pricedServices) {
                                          return mergeSearchHits(pricedProducts, key.search, pricedServices);
                                        });
                      });
    });
  });
}

const Provider<PosSearchSource> posSearchSourceProvider{
    [](Scope& scope) {
      return std::make_shared<PosSearchSource>(
          scope.read(posCatalogLocalDatasourceProvider), scope.read(posServicesLocalDatasourceProvider),
          scope.read(posRemoteCatalogProvider), scope.read(posPriceListResolverProvider));
    },
    "posSearchSourceProvider"};

}  // namespace morvia
