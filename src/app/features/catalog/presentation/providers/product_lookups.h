#pragma once
// The catalogue's answers to the rest of the program: one product by id, the products
// the product picker offers, and the picker's search source.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "domain/lookup_sources.h"
#include "features/catalog/domain/catalog_repositories.h"
#include "platform/future.h"

#include <memory>
#include <optional>

namespace morvia {

class SessionNotifier;

// One product by id for the signed-in organisation's screens: the local row with its
// pack, else the server's; nothing without a session or organisation, and nothing when
// the server does not know it. Loads once, when made.
class ProductByIdNotifier : public Notifier<AsyncValue<std::optional<ProductEntity>>> {
 public:
  ProductByIdNotifier(std::shared_ptr<ProductRepository> repository, std::shared_ptr<SessionNotifier> session,
                      const QString& id);
};

// Every active product of the organisation holding every word of the search, those
// whose name holds them first, then by name, without a limit. Loads once, when made.
class ProductsForPickerNotifier : public Notifier<AsyncValue<QList<ProductEntity>>> {
 public:
  ProductsForPickerNotifier(std::shared_ptr<ListProducts> list, const QString& orgId, const QString& search);
};

// The product picker's search over the same listing: its first rows only, read a page
// from the database (a catalogue of 100,000 products is narrowed by typing, never shown
// whole).
class CatalogProductPicker final : public QObject, public ProductPickerSource {
 public:
  static constexpr int kMostRows = 100;
  explicit CatalogProductPicker(std::shared_ptr<ListProducts> list) : list_(std::move(list)) {}
  Future<QList<ProductEntity>> productsForPicker(const QString& orgId, const QString& query) override;

 private:
  std::shared_ptr<ListProducts> list_;
};

}  // namespace morvia
