/*
 * Turns a failed server call into the exception of the entity concerned, replacing the message for
 * the chosen failure kinds with a fixed Spanish text.
 */
#include "features/catalog/domain/catalog_exceptions.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {

CallFailureTexts notFound(const QString& text) { return {.notFound = FailureText::fixed(text)}; }

}  // namespace

void throwProductFailure(const Failure& f) {
  const CallFailureTexts texts = notFound(QStringLiteral("Producto no encontrado."));
  // The thrown type is fixed at compile time, so the not-found case needs its own call; handlers
  // for ProductException still catch it.
  if (f.callFailure() == CallFailure::NotFound) throwCallFailure<ProductNotFoundException>(f, texts);
  throwCallFailure<ProductException>(f, texts);
}

void throwBrandFailure(const Failure& f) {
  throwCallFailure<BrandException>(
      f, {.alreadyExists = FailureText::fixed(QStringLiteral("Ya existe una marca con ese nombre."))});
}

void throwCategoryFailure(const Failure& f) {
  throwCallFailure<CategoryException>(f, notFound(QStringLiteral("Categoría no encontrada.")));
}

void throwServiceFailure(const Failure& f) {
  throwCallFailure<ServiceException>(f, notFound(QStringLiteral("Servicio no encontrado.")));
}

}  // namespace morvia
