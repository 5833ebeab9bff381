#include "features/catalog/domain/catalog_exceptions.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {

// The one mapping of a failed call words the message; the status picks the kind's type.
template <class Family>
[[noreturn]] void throwOf(const Failure& f, const CallFailureTexts& texts) {
  const QString message = callFailureText(f, texts);
  switch (f.code()) {
    case grpc_status::kDeadlineExceeded:
      throw CatalogFamilyFailure<Family, CatalogFailureKind::timeout>(message, f);
    case grpc_status::kNotFound:
      if (!texts.notFound.isSet()) break;
      throw CatalogFamilyFailure<Family, CatalogFailureKind::notFound>(message, f);
    case grpc_status::kAlreadyExists:
      throw CatalogFamilyFailure<Family, CatalogFailureKind::conflict>(message, f);
    case grpc_status::kUnavailable:
      throw CatalogFamilyFailure<Family, CatalogFailureKind::unavailable>(message, f);
    default:
      break;
  }
  throw CatalogFamilyFailure<Family, CatalogFailureKind::unknown>(message, f);
}

CallFailureTexts notFound(const QString& text) { return {.notFound = FailureText::fixed(text)}; }

}  // namespace

void throwProductFailure(const Failure& f) { throwOf<ProductException>(f, notFound(QStringLiteral("Producto no encontrado."))); }

void throwBrandFailure(const Failure& f) {
  throwOf<BrandException>(f, {.alreadyExists = FailureText::fixed(QStringLiteral("Ya existe una marca con ese nombre."))});
}

void throwCategoryFailure(const Failure& f) {
  throwOf<CategoryException>(f, notFound(QStringLiteral("Categoría no encontrada.")));
}

void throwServiceFailure(const Failure& f) { throwOf<ServiceException>(f, notFound(QStringLiteral("Servicio no encontrado."))); }

}  // namespace morvia
