#include "features/catalog/domain/catalog_exceptions.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {

// The family's texts where they differ from the common ones of the status.
struct FamilyTexts {
  QString notFound;  // empty: a 5 is an unknown failure
  QString conflict;  // empty: the server's text, or "Conflicto al guardar."
};

template <class Family>
[[noreturn]] void throwOf(const Failure& f, const FamilyTexts& texts) {
  const int code = f.code();
  QString message = grpcStatusMessage(f, texts.notFound);
  switch (code) {
    case grpc_status::kDeadlineExceeded:
      throw CatalogFamilyFailure<Family, CatalogFailureKind::timeout>(message, code);
    case grpc_status::kNotFound:
      if (texts.notFound.isEmpty()) break;
      throw CatalogFamilyFailure<Family, CatalogFailureKind::notFound>(message, code);
    case grpc_status::kAlreadyExists:
      if (!texts.conflict.isEmpty()) message = texts.conflict;
      throw CatalogFamilyFailure<Family, CatalogFailureKind::conflict>(message, code);
    case grpc_status::kUnavailable:
      throw CatalogFamilyFailure<Family, CatalogFailureKind::unavailable>(message, code);
    default:
      break;
  }
  throw CatalogFamilyFailure<Family, CatalogFailureKind::unknown>(message, code);
}

}  // namespace

void throwProductFailure(const Failure& f) {
  throwOf<ProductException>(f, {.notFound = QStringLiteral("Producto no encontrado."), .conflict = {}});
}

void throwBrandFailure(const Failure& f) {
  throwOf<BrandException>(f, {.notFound = {}, .conflict = QStringLiteral("Ya existe una marca con ese nombre.")});
}

void throwCategoryFailure(const Failure& f) {
  throwOf<CategoryException>(f, {.notFound = QStringLiteral("Categoría no encontrada."), .conflict = {}});
}

void throwServiceFailure(const Failure& f) {
  throwOf<ServiceException>(f, {.notFound = QStringLiteral("Servicio no encontrado."), .conflict = {}});
}

}  // namespace morvia
