#pragma once
// What the catalogue's notifiers and the rest of the system ask of the catalogue, and
// the use cases over it. Products, services and brands are read from the local replica
// and written to the server first; categories live on the server only. Every operation
// gives a future; the feature's exceptions (catalog_exceptions.h) come through it.
#include "core/providers/failure.h"
#include "features/catalog/domain/catalog_records.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace morvia {

// A read of a stream of reads where only the newest counts (the searches of a field as
// it is typed): each read takes the next ticket, and one whose ticket a newer read has
// replaced gives up, before it starts or while it runs, by failing with
// `SupersededRead`. A default ticket never goes stale.
class ReadTicket {
 public:
  ReadTicket() = default;
  bool stale() const { return latest_ && latest_->load(std::memory_order_relaxed) != number_; }
  // False for the default ticket, which nothing replaces.
  bool replaceable() const { return latest_ != nullptr; }

 private:
  friend class ReadTickets;
  ReadTicket(std::shared_ptr<const std::atomic<std::uint64_t>> latest, std::uint64_t number)
      : latest_(std::move(latest)), number_(number) {}
  std::shared_ptr<const std::atomic<std::uint64_t>> latest_;
  std::uint64_t number_ = 0;
};

class ReadTickets {
 public:
  // A new ticket; every ticket given before it is stale from now on.
  ReadTicket next() { return ReadTicket(latest_, latest_->fetch_add(1, std::memory_order_relaxed) + 1); }

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> latest_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

// Never shown: whoever took the newer ticket shows that read instead.
class SupersededRead : public Failure {
 public:
  SupersededRead() : Failure(QStringLiteral("Una búsqueda más nueva reemplazó a esta.")) {}
};

class ProductRepository {
 public:
  virtual ~ProductRepository() = default;
  // Active products of the organisation holding every word of `search`: a page of
  // `pageSize` from `page` (1 first), or every match when `pageSize` is not above 0.
  // A read whose ticket goes stale stops and fails with `SupersededRead`.
  [[nodiscard]] virtual Future<ProductListing> listProducts(const QString& orgId, const QString& search, int page,
                                                             int pageSize, ReadTicket ticket = {}) = 0;
  // The local row (any organisation, active or not) with its pack, else the server's.
  [[nodiscard]] virtual Future<ProductEntity> getProduct(const QString& id) = 0;
  // `fields` as the form filled them (id and active are not sent); the product as the
  // server stored it, written locally.
  [[nodiscard]] virtual Future<ProductEntity> createProduct(const ProductEntity& fields) = 0;
  [[nodiscard]] virtual Future<ProductEntity> updateProduct(const ProductEntity& product) = 0;
  [[nodiscard]] virtual Future<void> deleteProduct(const QString& id) = 0;
};

class BrandRepository {
 public:
  virtual ~BrandRepository() = default;
  [[nodiscard]] virtual Future<QList<BrandEntity>> search(const QString& orgId, const QString& query) = 0;
  [[nodiscard]] virtual Future<BrandEntity> createBrand(const std::optional<QString>& imagePath,
                                                         const QString& name) = 0;
  [[nodiscard]] virtual Future<bool> existsByName(const QString& orgId, const QString& name) = 0;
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
  [[nodiscard]] virtual Future<QList<CategoryEntity>> listCategories() = 0;
  [[nodiscard]] virtual Future<CategoryEntity> createCategory(const CategoryFields& fields) = 0;
  [[nodiscard]] virtual Future<CategoryEntity> updateCategory(const QString& id, const CategoryFields& fields) = 0;
  [[nodiscard]] virtual Future<void> deleteCategory(const QString& id) = 0;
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
  // The active services of the organisation matching `search`: at most `limit` of them
  // from `offset` on (every one for a negative limit), and the count of all that match.
  [[nodiscard]] virtual Future<ServiceListing> listServices(const QString& orgId, const QString& search, int offset,
                                                            int limit) = 0;
  [[nodiscard]] virtual Future<ServiceEntity> createService(const ServiceFields& fields) = 0;
  [[nodiscard]] virtual Future<ServiceEntity> updateService(const QString& id, const ServiceFields& fields) = 0;
  [[nodiscard]] virtual Future<void> deleteService(const QString& id) = 0;
};

// ---- use cases: each holds its repository and forwards one call -------------------

class ListProducts {
 public:
  explicit ListProducts(std::shared_ptr<ProductRepository> repository) : repository_(std::move(repository)) {}
  // `pageSize` 0 lists every match.
  [[nodiscard]] Future<ProductListing> operator()(const QString& orgId, const QString& search, int page = 1,
                                                   int pageSize = 0, ReadTicket ticket = {}) const {
    return repository_->listProducts(orgId, search, page, pageSize, std::move(ticket));
  }

 private:
  std::shared_ptr<ProductRepository> repository_;
};

// The product's tax rate is never sent: the net price the form computed already holds
// the organisation's rate.
class CreateProduct {
 public:
  explicit CreateProduct(std::shared_ptr<ProductRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<ProductEntity> operator()(ProductEntity fields) const {
    fields.taxRatePct = 0;
    return repository_->createProduct(fields);
  }

 private:
  std::shared_ptr<ProductRepository> repository_;
};

class UpdateProduct {
 public:
  explicit UpdateProduct(std::shared_ptr<ProductRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<ProductEntity> operator()(ProductEntity product) const {
    product.taxRatePct = 0;
    return repository_->updateProduct(product);
  }

 private:
  std::shared_ptr<ProductRepository> repository_;
};

class DeleteProduct {
 public:
  explicit DeleteProduct(std::shared_ptr<ProductRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<void> operator()(const QString& id) const { return repository_->deleteProduct(id); }

 private:
  std::shared_ptr<ProductRepository> repository_;
};

class CreateBrand {
 public:
  explicit CreateBrand(std::shared_ptr<BrandRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<BrandEntity> operator()(const std::optional<QString>& imagePath, const QString& name) const {
    return repository_->createBrand(imagePath, name.trimmed());
  }

 private:
  std::shared_ptr<BrandRepository> repository_;
};

class SearchBrands {
 public:
  explicit SearchBrands(std::shared_ptr<BrandRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<QList<BrandEntity>> operator()(const QString& orgId, const QString& query) const {
    return repository_->search(orgId, query);
  }

 private:
  std::shared_ptr<BrandRepository> repository_;
};

// The organisation's local services (the promotion editor's list as well).
class ListServices {
 public:
  explicit ListServices(std::shared_ptr<ServiceRepository> repository) : repository_(std::move(repository)) {}
  // Every matching service, or (`limit` of 0 or more) a page of them from `offset` on.
  [[nodiscard]] Future<ServiceListing> operator()(const QString& orgId, const QString& search = {}, int offset = 0,
                                                  int limit = -1) const {
    return repository_->listServices(orgId, search, offset, limit);
  }

 private:
  std::shared_ptr<ServiceRepository> repository_;
};

// Every category of the session's organisation, in the server's order.
class ListCategories {
 public:
  explicit ListCategories(std::shared_ptr<CategoryRepository> repository) : repository_(std::move(repository)) {}
  [[nodiscard]] Future<QList<CategoryEntity>> operator()() const { return repository_->listCategories(); }

 private:
  std::shared_ptr<CategoryRepository> repository_;
};

}  // namespace morvia
