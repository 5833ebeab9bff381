#pragma once
// What the shared pickers and the customer field need from the catalogue, the customer
// register and the activity-code catalogue. The features that own those bind the real
// implementations in their registration; tests use fakes.
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <optional>

class QImage;

namespace morvia {

// The first products that the local catalogue's word search gives for an organisation
// and a text, in its order (an empty text lists the active products by name): a page of
// them, however many match.
class ProductPickerSource {
 public:
  virtual ~ProductPickerSource() = default;
  [[nodiscard]] virtual Future<QList<ProductEntity>> productsForPicker(const QString& orgId, const QString& query) = 0;
};

// At most 50 customers of the server's customer list matching a text.
class CustomerPickerSource {
 public:
  virtual ~CustomerPickerSource() = default;
  [[nodiscard]] virtual Future<QList<CustomerEntity>> customersForPicker(const QString& orgId, const QString& query) = 0;
};

// The whole activity-code catalogue of the local table, read once and kept.
class ActecoCatalog {
 public:
  virtual ~ActecoCatalog() = default;
  [[nodiscard]] virtual Future<QList<ActecoEntity>> all() = 0;
};

// Customer lookups of the sale: by RUT (local table, then the server), by name (local
// table only), and writing a customer into the local table.
class CustomerLookupService {
 public:
  virtual ~CustomerLookupService() = default;
  [[nodiscard]] virtual Future<CustomerLookup> findByRut(const QString& orgId, const QString& text) = 0;
  [[nodiscard]] virtual Future<QList<CustomerEntity>> search(const QString& orgId, const QString& text) = 0;
  [[nodiscard]] virtual Future<void> cacheLocally(const CustomerEntity& customer) = 0;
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
  [[nodiscard]] virtual Future<QImage> load(const QString& path, int bucket) = 0;
};

// Until the catalogue, the customer register and the settings feature bind the real
// sources, the defaults below stand in: every call fails with a FeatureUnavailable whose
// message tells the user that this part is not available on this terminal yet, and the
// pictures show their fallback.
std::shared_ptr<ProductPickerSource> productPickerStandIn();
std::shared_ptr<CustomerPickerSource> customerPickerStandIn();
std::shared_ptr<ActecoCatalog> actecoCatalogStandIn();
std::shared_ptr<CustomerLookupService> customerLookupStandIn();
std::shared_ptr<ProductImageSource> productImageStandIn();

inline const Provider<ProductPickerSource> productPickerSourceProvider{[](Scope&) { return productPickerStandIn(); },
                                                                       "productPickerSourceProvider"};
inline const Provider<CustomerPickerSource> customerPickerSourceProvider{
    [](Scope&) { return customerPickerStandIn(); }, "customerPickerSourceProvider"};
inline const Provider<ActecoCatalog> actecoCatalogProvider{[](Scope&) { return actecoCatalogStandIn(); },
                                                           "actecoCatalogProvider"};
inline const Provider<CustomerLookupService> customerLookupServiceProvider{
    [](Scope&) { return customerLookupStandIn(); }, "customerLookupServiceProvider"};
inline const Provider<ProductImageSource> productImageSourceProvider{[](Scope&) { return productImageStandIn(); },
                                                                     "productImageSourceProvider"};

}  // namespace morvia

