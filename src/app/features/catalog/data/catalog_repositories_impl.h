#pragma once
// Products, brands and services: read from the local replica, written to the server
// first and then, with what the server answered, into the local tables. Nothing is
// written locally when the server refuses; a local write that fails after the server
// accepted reaches the caller (the next pull brings the table up to date).
#include "features/catalog/domain/catalog_repositories.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
class SqliteConnection;
class SearchOrder;
}  // namespace db
class ProductGrpcDatasource;
class BrandGrpcDatasource;
class ServiceGrpcDatasource;

class ProductRepositoryImpl final : public ProductRepository {
 public:
  ProductRepositoryImpl(std::shared_ptr<ProductGrpcDatasource> remote, std::shared_ptr<db::AppDatabase> database);

  // One database job: the page, the count (paged reads only), the names of the page's
  // brands and the components of its packs; never a query per product. A further page
  // of the last search with words reads only its own rows while the catalogue is
  // unchanged (the search's order is kept on the worker).
  Future<ProductListing> listProducts(const QString& orgId, const QString& search, int page, int pageSize,
                                       ReadTicket ticket = {}) override;
  // The same on the worker's connection; with `order`, the order kept from one page to
  // the next.
  static ProductListing listProducts(db::SqliteConnection& c, const QString& orgId, const QString& search, int page,
                                     int pageSize, const ReadTicket& ticket = {}, db::SearchOrder* order = nullptr);
  Future<ProductEntity> getProduct(const QString& id) override;
  Future<ProductEntity> createProduct(const ProductEntity& fields) override;
  Future<ProductEntity> updateProduct(const ProductEntity& product) override;
  // The local row goes; its pack components stay in their table.
  Future<void> deleteProduct(const QString& id) override;

 private:
  static ProductListing readListing(db::SqliteConnection& c, const QString& orgId, const QString& search, int page,
                                    int pageSize, db::SearchOrder* order);
  Future<ProductEntity> keepLocally(QFuture<ProductEntity> saved);

  std::shared_ptr<ProductGrpcDatasource> remote_;
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<db::SearchOrder> searchOrder_;
  QObject context_;  // continuations run on the UI thread while the repository lives
};

class BrandRepositoryImpl final : public BrandRepository {
 public:
  BrandRepositoryImpl(std::shared_ptr<BrandGrpcDatasource> remote, std::shared_ptr<db::AppDatabase> database);

  Future<QList<BrandEntity>> search(const QString& orgId, const QString& query) override;
  Future<BrandEntity> createBrand(const std::optional<QString>& imagePath, const QString& name) override;
  Future<bool> existsByName(const QString& orgId, const QString& name) override;

 private:
  std::shared_ptr<BrandGrpcDatasource> remote_;
  std::shared_ptr<db::AppDatabase> database_;
  QObject context_;
};

class ServiceRepositoryImpl final : public ServiceRepository {
 public:
  ServiceRepositoryImpl(std::shared_ptr<ServiceGrpcDatasource> remote, std::shared_ptr<db::AppDatabase> database);

  Future<ServiceListing> listServices(const QString& orgId, const QString& search, int offset, int limit) override;
  Future<ServiceEntity> createService(const ServiceFields& fields) override;
  Future<ServiceEntity> updateService(const QString& id, const ServiceFields& fields) override;
  Future<void> deleteService(const QString& id) override;

 private:
  Future<ServiceEntity> keepLocally(QFuture<ServiceEntity> saved);

  std::shared_ptr<ServiceGrpcDatasource> remote_;
  std::shared_ptr<db::AppDatabase> database_;
  QObject context_;
};

}  // namespace morvia
