#pragma once
// What the catalogue's notifiers and the rest of the system ask of the catalogue, and
// the use cases over it. Products, services and brands are read from the local replica
// and written to the server first; categories live on the server only. Every operation
// gives a future; the feature's exceptions (catalog_exceptions.h) come through it.
#include "features/catalog/domain/catalog_records.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

class ProductRepository {
 public:
  virtual ~ProductRepository() = default;
  // Active products of the organisation holding every word of `search`: a page of
  // `pageSize` from `page` (1 first), or every match when `pageSize` is not above 0.
  [[nodiscard]] virtual QFuture<ProductListing> listProducts(const QString& orgId, const QString& search, int page,
                                                             int pageSize) = 0;
  // The local row (any organisation, active or not) with its pack, else the server's.
  [[nodiscard]] virtual QFuture<ProductEntity> getProduct(const QString& id) = 0;
  // `fields` as the form filled them (id and active are not sent); the product as the
  // server stored it, written locally.
  [[nodiscard]] virtual QFuture<ProductEntity> createProduct(const ProductEntity& fields) = 0;
  [[nodiscard]] virtual QFuture<ProductEntity> updateProduct(const ProductEntity& product) = 0;
  [[nodiscard]] virtual QFuture<void> deleteProduct(const QString& id) = 0;
};

class BrandRepository {
 public:
  virtual ~BrandRepository() = default;
  [[nodiscard]] virtual QFuture<QList<BrandEntity>> search(const QString& orgId, const QString& query) = 0;
  [[nodiscard]] virtual QFuture<BrandEntity> createBrand(const std::optional<QString>& imagePath,
                                                         const QString& name) = 0;
  [[nodiscard]] virtual QFuture<bool> existsByName(const QString& orgId, const QString& name) = 0;
};

// What a category write sends; `active` is sent by an update only.
struct CategoryFields {
  QString name;
  QString slug;
  std::optional<QString> parentId;
  std::optional<QString> description;
  int sortOrder = 0;
  bool active = true;
};

class CategoryRepository {
 public:
  virtual ~CategoryRepository() = default;
  [[nodiscard]] virtual QFuture<QList<CategoryEntity>> listCategories() = 0;
  [[nodiscard]] virtual QFuture<CategoryEntity> createCategory(const CategoryFields& fields) = 0;
  [[nodiscard]] virtual QFuture<CategoryEntity> updateCategory(const QString& id, const CategoryFields& fields) = 0;
  [[nodiscard]] virtual QFuture<void> deleteCategory(const QString& id) = 0;
};

// What a service write sends; `active` is sent by an update only.
struct ServiceFields {
  QString name;
  std::optional<QString> description;
  std::optional<QString> categoryId;
  QString pricingMode = QStringLiteral("fixed");
  std::optional<double> minDurationHours;
  int64_t unitPriceCents = 0;
  int64_t netPriceCents = 0;
  bool active = true;
};

class ServiceRepository {
 public:
  virtual ~ServiceRepository() = default;
  // Every active service of the organisation matching `search` (no paging).
  [[nodiscard]] virtual QFuture<ServiceListing> listServices(const QString& orgId, const QString& search) = 0;
  [[nodiscard]] virtual QFuture<ServiceEntity> createService(const ServiceFields& fields) = 0;
  [[nodiscard]] virtual QFuture<ServiceEntity> updateService(const QString& id, const ServiceFields& fields) = 0;
  [[nodiscard]] virtual QFuture<void> deleteService(const QString& id) = 0;
};

// ---- use cases: each holds its repository and forwards one call -------------------

class ListProducts {
 public:
  explicit ListProducts(std::shared_ptr<ProductRepository> repository) : repository_(std::move(repository)) {}
  // `pageSize` 0 lists every match.
  [[nodiscard]] QFuture<ProductListing> operator()(const QString& orgId, const QString& search, int page = 1,
                                                   int pageSize = 0) const {
    return repository_->listProducts(orgId, search, page, pageSize);
  }

 private:
  std::shared_ptr<ProductRepository> repository_;
};

// The product's tax rate is never sent: the net price the form computed already holds
// the organisation's rate.
class CreateProduct {
 public:
  explicit CreateProduct(std::shared_ptr<ProductRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] QFuture<ProductEntity> operator()(ProductEntity fields) const {
    fields.taxRatePct = 0;
    return repository_->createProduct(fields);
  }

 private:
  std::shared_ptr<ProductRepository> repository_;
};

class UpdateProduct {
 public:
  explicit UpdateProduct(std::shared_ptr<ProductRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] QFuture<ProductEntity> operator()(ProductEntity product) const {
    product.taxRatePct = 0;
    return repository_->updateProduct(product);
  }

 private:
  std::shared_ptr<ProductRepository> repository_;
};

class DeleteProduct {
 public:
  explicit DeleteProduct(std::shared_ptr<ProductRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] QFuture<void> operator()(const QString& id) const { return repository_->deleteProduct(id); }

 private:
  std::shared_ptr<ProductRepository> repository_;
};

class CreateBrand {
 public:
  explicit CreateBrand(std::shared_ptr<BrandRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] QFuture<BrandEntity> operator()(const std::optional<QString>& imagePath, const QString& name) const {
    return repository_->createBrand(imagePath, name.trimmed());
  }

 private:
  std::shared_ptr<BrandRepository> repository_;
};

class SearchBrands {
 public:
  explicit SearchBrands(std::shared_ptr<BrandRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] QFuture<QList<BrandEntity>> operator()(const QString& orgId, const QString& query) const {
    return repository_->search(orgId, query);
  }

 private:
  std::shared_ptr<BrandRepository> repository_;
};

// The organisation's local services (the promotion editor's list as well).
class ListServices {
 public:
  explicit ListServices(std::shared_ptr<ServiceRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] QFuture<ServiceListing> operator()(const QString& orgId, const QString& search = {}) const {
    return repository_->listServices(orgId, search);
  }

 private:
  std::shared_ptr<ServiceRepository> repository_;
};

// Every category of the session's organisation, in the server's order.
class ListCategories {
 public:
  explicit ListCategories(std::shared_ptr<CategoryRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] QFuture<QList<CategoryEntity>> operator()() const { return repository_->listCategories(); }

 private:
  std::shared_ptr<CategoryRepository> repository_;
};

}  // namespace morvia
