/*
 * Gives every lookup interface a default object with no data behind it. Whatever the method and
 * arguments, a call takes the same path: the method picks a message, unavailable wraps it in a
 * FeatureUnavailable, and the caller gets it through the returned future. The classes hold no
 * state and stay private to this unit, so the factory functions at the end are the only way to
 * obtain one.
 */
#include "domain/lookup_sources.h"

#include "core/providers/stand_in.h"
#include "platform/ready_future.h"

#include <QtGui/QImage>

namespace morvia {

namespace {

const char* const kCatalogOwner = "catalog";
const char* const kCustomersOwner = "customers";
const char* const kSettingsOwner = "settings";

// T has to be written out at each call, because the message argument gives the compiler nothing to
// deduce it from. The text is decoded as UTF-8, which keeps the accents of the messages below
// intact.
template <class T>
Future<T> unavailable(const char* message) {
  return failedFuture<T>(FeatureUnavailable(QString::fromUtf8(message)));
}

const char* const kProductsUnavailable = "El catálogo de productos aún no está disponible en este terminal.";
const char* const kCustomersUnavailable = "La búsqueda de clientes aún no está disponible en este terminal.";
const char* const kActecoUnavailable = "El catálogo de giros aún no está disponible en este terminal.";

class PendingProductPicker final : public ProductPickerSource, public StandIn {
 public:
  Future<QList<ProductEntity>> productsForPicker(const QString&, const QString&) override {
    return unavailable<QList<ProductEntity>>(kProductsUnavailable);
  }
  const char* owner() const override { return kCatalogOwner; }
};

// Pictures fail with the product message, since they share the catalogue as owner.
class PendingProductImages final : public ProductImageSource, public StandIn {
 public:
  Future<QImage> load(const QString&, int) override { return unavailable<QImage>(kProductsUnavailable); }
  const char* owner() const override { return kCatalogOwner; }
};

class PendingCustomerPicker final : public CustomerPickerSource, public StandIn {
 public:
  Future<QList<CustomerEntity>> customersForPicker(const QString&, const QString&) override {
    return unavailable<QList<CustomerEntity>>(kCustomersUnavailable);
  }
  const char* owner() const override { return kCustomersOwner; }
};

// findByRut fails its future instead of answering notFound or offline, so a caller can't mistake a
// missing register for an unknown customer. cacheLocally fails too: nothing was stored.
class PendingCustomerLookup final : public CustomerLookupService, public StandIn {
 public:
  Future<CustomerLookup> findByRut(const QString&, const QString&) override {
    return unavailable<CustomerLookup>(kCustomersUnavailable);
  }
  Future<QList<CustomerEntity>> search(const QString&, const QString&) override {
    return unavailable<QList<CustomerEntity>>(kCustomersUnavailable);
  }
  Future<void> cacheLocally(const CustomerEntity&) override { return unavailable<void>(kCustomersUnavailable); }
  const char* owner() const override { return kCustomersOwner; }
};

class PendingActecoCatalog final : public ActecoCatalog, public StandIn {
 public:
  Future<QList<ActecoEntity>> all() override { return unavailable<QList<ActecoEntity>>(kActecoUnavailable); }
  const char* owner() const override { return kSettingsOwner; }
};

}  // namespace

// Each call makes a new object.
std::shared_ptr<ProductPickerSource> productPickerStandIn() { return std::make_shared<PendingProductPicker>(); }
std::shared_ptr<CustomerPickerSource> customerPickerStandIn() { return std::make_shared<PendingCustomerPicker>(); }
std::shared_ptr<ActecoCatalog> actecoCatalogStandIn() { return std::make_shared<PendingActecoCatalog>(); }
std::shared_ptr<CustomerLookupService> customerLookupStandIn() { return std::make_shared<PendingCustomerLookup>(); }
std::shared_ptr<ProductImageSource> productImageStandIn() { return std::make_shared<PendingProductImages>(); }

}  // namespace morvia
