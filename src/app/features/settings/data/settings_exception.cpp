#include "features/settings/data/settings_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

SettingsException settingsFailureFor(const Failure& f) {
  return SettingsException(grpcStatusMessage(f, QStringLiteral("Configuración no encontrada.")), f.code());
}

}  // namespace morvia
