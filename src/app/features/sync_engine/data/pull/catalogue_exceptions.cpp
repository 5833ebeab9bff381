#include "features/sync_engine/data/pull/catalogue_exceptions.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {
CallFailureTexts notFound(const QString& text) { return {.notFound = FailureText::fixed(text)}; }
}  // namespace

BrandException brandFailureFor(const Failure& f) {
  // A brand's conflict names the cause; it has no not-found text of its own.
  return BrandException(
      callFailureText(f, {.alreadyExists = FailureText::fixed(QStringLiteral("Ya existe una marca con ese nombre."))}), f);
}

ProductException productFailureFor(const Failure& f) {
  return ProductException(callFailureText(f, notFound(QStringLiteral("Producto no encontrado."))), f);
}

ServiceException serviceFailureFor(const Failure& f) {
  return ServiceException(callFailureText(f, notFound(QStringLiteral("Servicio no encontrado."))), f);
}

}  // namespace morvia
