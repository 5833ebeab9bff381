/*
 * Rethrows a failed call as a SettingsException, supplying its own text for not-found.
 */
#include "features/settings/data/settings_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwSettingsFailure(const Failure& f) {
  throwCallFailure<SettingsException>(
      f, {.notFound = FailureText::fixed(QStringLiteral("Configuración no encontrada."))});
}

}  // namespace morvia
