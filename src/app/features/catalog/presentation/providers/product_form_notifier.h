#pragma once
// The product form's writes: create or update, and delete (which the server turns into
// an inactive product).
#include "features/catalog/domain/catalog_exceptions.h"
#include "features/catalog/domain/catalog_repositories.h"
#include "features/catalog/presentation/providers/catalog_form_notifier.h"

#include <memory>
#include <optional>

namespace morvia {

using ProductFormState = CatalogFormState;

class ProductFormNotifier : public CatalogFormNotifier<ProductException> {
 public:
  ProductFormNotifier(std::shared_ptr<CreateProduct> create, std::shared_ptr<UpdateProduct> update,
                      std::shared_ptr<DeleteProduct> remove)
      : create_(std::move(create)), update_(std::move(update)), delete_(std::move(remove)) {}

  // Creates without `id`, updates the product of that id otherwise.
  void save(const ProductEntity& fields, const std::optional<QString>& id);
  void remove(const QString& id);

 private:
  std::shared_ptr<CreateProduct> create_;
  std::shared_ptr<UpdateProduct> update_;
  std::shared_ptr<DeleteProduct> delete_;
};

}  // namespace morvia
