#include "features/settings/data/settings_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

SettingsException settingsFailureFor(const Failure& f) {
  return SettingsException(
      callFailureText(f, {.notFound = FailureText::fixed(QStringLiteral("Configuración no encontrada."))}), f);
}

}  // namespace morvia
