#pragma once
// The clients of the server's product, brand, category and service-catalogue services.
// Each call makes a fresh stub on the main channel with default call options and the
// session's interceptor; a gRPC refusal becomes the entity's exception
// (catalog_exceptions.h) and every other failure passes unchanged. None retries.
#include "features/catalog/domain/catalog_repositories.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class ApiClients;

class ProductGrpcDatasource {
 public:
  explicit ProductGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  [[nodiscard]] Future<ProductEntity> createProduct(const ProductEntity& fields) const;
  [[nodiscard]] Future<ProductEntity> updateProduct(const ProductEntity& product) const;
  // The answer's `success` is not read: a refusal comes as a failed call.
  [[nodiscard]] Future<void> deleteProduct(const QString& id) const;
  [[nodiscard]] Future<ProductEntity> getProduct(const QString& id) const;
  // The first page of the server's search (the counter asks 5 after an unknown code
  // and 80 from its search window).
  [[nodiscard]] Future<ProductListing> listProducts(const QString& search, int pageSize) const;
  // Everything changed after the watermark text (empty: everything).
  [[nodiscard]] Future<ProductListing> listProductsSync(const QString& lastUpdatedAt) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

class BrandGrpcDatasource {
 public:
  explicit BrandGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  [[nodiscard]] Future<BrandEntity> createBrand(const QString& name, const std::optional<QString>& imagePath) const;
  // The answer's brands in answer order.
  [[nodiscard]] Future<QList<BrandEntity>> getBrandsSync(const QString& lastUpdatedAt) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

// Categories have no local copy: the client is their repository as well.
class CategoryGrpcDatasource final : public CategoryRepository {
 public:
  explicit CategoryGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // The categories of every level (parent "*"), in the server's order.
  [[nodiscard]] Future<QList<CategoryEntity>> listCategories() override;
  [[nodiscard]] Future<CategoryEntity> createCategory(const CategoryFields& fields) override;
  [[nodiscard]] Future<CategoryEntity> updateCategory(const QString& id, const CategoryFields& fields) override;
  [[nodiscard]] Future<void> deleteCategory(const QString& id) override;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

class ServiceGrpcDatasource {
 public:
  explicit ServiceGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  // The server's first page of 80 matches.
  [[nodiscard]] Future<ServiceListing> listServices(const QString& search) const;
  [[nodiscard]] Future<ServiceListing> listServicesSync(const QString& lastUpdatedAt) const;
  [[nodiscard]] Future<ServiceEntity> createService(const ServiceFields& fields) const;
  [[nodiscard]] Future<ServiceEntity> updateService(const QString& id, const ServiceFields& fields) const;
  [[nodiscard]] Future<void> deleteService(const QString& id) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
