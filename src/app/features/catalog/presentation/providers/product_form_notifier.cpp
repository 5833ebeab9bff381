/*
 * Turns the form's save and delete into calls on the injected use cases, run through the base
 * class with arguments captured by value, so the caller's may go.
 */
#include "features/catalog/presentation/providers/product_form_notifier.h"

namespace morvia {

void ProductFormNotifier::save(const ProductEntity& fields, const std::optional<QString>& id) {
  runSave([this, fields, id] {
    if (!id) return (*create_)(fields);
    ProductEntity product = fields;
    product.id = *id;
    return (*update_)(product);
  });
}

void ProductFormNotifier::remove(const QString& id) {
  run([this, id] { return (*delete_)(id); }, CatalogFormState::Kind::deleted,
      QStringLiteral("Error al eliminar el producto."));
}

}  // namespace morvia
