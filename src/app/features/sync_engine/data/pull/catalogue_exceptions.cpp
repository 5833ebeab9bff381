/*
 * Builds a CustomerException from the text chosen for a failed call plus the failure itself; only
 * the not-found text is customer-specific.
 */
#include "features/sync_engine/data/pull/catalogue_exceptions.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

namespace {
CallFailureTexts notFound(const QString& text) { return {.notFound = FailureText::fixed(text)}; }
}  // namespace

CustomerException customerFailureFor(const Failure& f) {
  return CustomerException(callFailureText(f, notFound(QStringLiteral("Cliente no encontrado."))), f);
}

}  // namespace morvia
