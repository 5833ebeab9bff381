#pragma once
// What the shared pickers and the customer field need from the catalogue, the customer
// register and the activity-code catalogue. The features that own those provide the real
// implementations by overriding the providers below at start-up; tests use fakes.
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

class QImage;

namespace morvia {

// The products that the local catalogue's word search gives for an organisation and a
// text, in its order (an empty text lists the active products by name).
class ProductPickerSource {
 public:
  virtual ~ProductPickerSource() = default;
  virtual QFuture<QList<ProductEntity>> productsForPicker(const QString& orgId, const QString& query) = 0;
};

// At most 50 customers of the server's customer list matching a text.
class CustomerPickerSource {
 public:
  virtual ~CustomerPickerSource() = default;
  virtual QFuture<QList<CustomerEntity>> customersForPicker(const QString& orgId, const QString& query) = 0;
};

// The whole activity-code catalogue of the local table, read once and kept.
class ActecoCatalog {
 public:
  virtual ~ActecoCatalog() = default;
  virtual QFuture<QList<ActecoEntity>> all() = 0;
};

// Customer lookups of the sale: by RUT (local table, then the server), by name (local
// table only), and writing a customer into the local table.
class CustomerLookupService {
 public:
  virtual ~CustomerLookupService() = default;
  virtual QFuture<CustomerLookup> findByRut(const QString& orgId, const QString& text) = 0;
  virtual QFuture<QList<CustomerEntity>> search(const QString& orgId, const QString& text) = 0;
  virtual QFuture<void> cacheLocally(const CustomerEntity& customer) = 0;
};

// The media service's size bucket for a logical size: the smallest of 96, 200, 400,
// 800 and 1200 that is not below size x ratio, else 1200.
inline int mediaBucketFor(double logicalSize, double devicePixelRatio) {
  const double wanted = logicalSize * devicePixelRatio;
  for (int bucket : {96, 200, 400, 800, 1200})
    if (bucket >= wanted) return bucket;
  return 1200;
}

// Product pictures through the process's image disk cache: `path` is the stored media
// path, `bucket` the requested width and height in pixels.
class ProductImageSource {
 public:
  virtual ~ProductImageSource() = default;
  virtual QFuture<QImage> load(const QString& path, int bucket) = 0;
};

namespace lookups_detail {
template <class T>
std::shared_ptr<T> unwired(const char* what) {
  throw std::logic_error(std::string(what) + " is provided by the feature that owns it (override it at start-up)");
}
}  // namespace lookups_detail

inline const Provider<ProductPickerSource> productPickerSourceProvider{
    [](Scope&) { return lookups_detail::unwired<ProductPickerSource>("productPickerSourceProvider"); },
    "productPickerSourceProvider"};
inline const Provider<CustomerPickerSource> customerPickerSourceProvider{
    [](Scope&) { return lookups_detail::unwired<CustomerPickerSource>("customerPickerSourceProvider"); },
    "customerPickerSourceProvider"};
inline const Provider<ActecoCatalog> actecoCatalogProvider{
    [](Scope&) { return lookups_detail::unwired<ActecoCatalog>("actecoCatalogProvider"); }, "actecoCatalogProvider"};
inline const Provider<CustomerLookupService> customerLookupServiceProvider{
    [](Scope&) { return lookups_detail::unwired<CustomerLookupService>("customerLookupServiceProvider"); },
    "customerLookupServiceProvider"};
inline const Provider<ProductImageSource> productImageSourceProvider{
    [](Scope&) { return lookups_detail::unwired<ProductImageSource>("productImageSourceProvider"); },
    "productImageSourceProvider"};

// The image service when one is bound, else null: product pictures then show their
// fallback instead of the screen failing to open.
inline std::shared_ptr<ProductImageSource> productImagesIfBound(Scope& scope) {
  try {
    return scope.read(productImageSourceProvider);
  } catch (const std::logic_error&) {
    return nullptr;
  }
}

}  // namespace morvia

