/*
 * Forwards a typed text to the product and service datasources and reduces each listing answer to
 * its entities. Both product searches meet in listProducts and differ just in the page size they
 * pass; the service search passes none.
 */
#include "features/pos/data/pos_remote_catalog.h"

#include "core/session/api_clients.h"
#include "features/catalog/data/catalog_grpc_datasources.h"

namespace morvia {

// The pointer is copied into both datasources: moving it into the first would leave the second
// without clients.
PosRemoteCatalog::PosRemoteCatalog(std::shared_ptr<const ApiClients> clients)
    : products_(std::make_shared<ProductGrpcDatasource>(clients)),
      services_(std::make_shared<ServiceGrpcDatasource>(clients)) {}

Future<QList<ProductEntity>> PosRemoteCatalog::searchProducts(const QString& search) const {
  return listProducts(search, kPageSize);
}

Future<QList<ProductEntity>> PosRemoteCatalog::lookupProducts(const QString& code) const {
  return listProducts(code, kCodeLookupSize);
}

// The answers complete on the UI thread, where these continuations are attached.
Future<QList<ProductEntity>> PosRemoteCatalog::listProducts(const QString& search, int pageSize) const {
  // The lambda takes the listing itself, so a failed call skips it and its exception travels on in
  // the returned future.
  return products_->listProducts(search, pageSize).then(QtFuture::Launch::Sync, [](const ProductListing& listing) {
    return listing.products;
  });
}

Future<QList<ServiceEntity>> PosRemoteCatalog::searchServices(const QString& search) const {
  return services_->listServices(search).then(QtFuture::Launch::Sync, [](const ServiceListing& listing) {
    return listing.services;
  });
}

const Provider<PosRemoteCatalog> posRemoteCatalogProvider{
    [](Scope& scope) { return std::make_shared<PosRemoteCatalog>(scope.read(apiClientsProvider)); },
    "posRemoteCatalogProvider"};

}  // namespace morvia
