#pragma once
// The server's catalogue search, asked by the counter's search window when the local
// catalogue has nothing for the typed text (the first page of at most 80 products and
// 80 services), and by the code field for a code the local catalogue does not know.
// It is the catalogue's own server clients: a refusal comes as the catalogue's
// exception of its status (ProductException, ServiceException).
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

namespace morvia {

class ApiClients;
class ProductGrpcDatasource;
class ServiceGrpcDatasource;

class PosRemoteCatalog {
 public:
  static constexpr int kPageSize = 80;
  // The selling screen's last try at a typed code: so few that one exact hit stands out.
  static constexpr int kCodeLookupSize = 5;

  explicit PosRemoteCatalog(std::shared_ptr<const ApiClients> clients);

  [[nodiscard]] Future<QList<ProductEntity>> searchProducts(const QString& text) const;
  [[nodiscard]] Future<QList<ServiceEntity>> searchServices(const QString& text) const;
  // The first page of at most 5 products for a code.
  [[nodiscard]] Future<QList<ProductEntity>> lookupProducts(const QString& code) const;

 private:
  [[nodiscard]] Future<QList<ProductEntity>> listProducts(const QString& search, int pageSize) const;

  std::shared_ptr<ProductGrpcDatasource> products_;
  std::shared_ptr<ServiceGrpcDatasource> services_;
};

extern const Provider<PosRemoteCatalog> posRemoteCatalogProvider;

}  // namespace morvia
