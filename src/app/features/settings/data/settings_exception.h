#pragma once
// The failure of the organisation-settings sync call, with the Spanish message of its
// gRPC status. Told apart by type.
#include "core/providers/failure.h"

namespace morvia {

class SettingsException : public Failure {
 public:
  using Failure::Failure;
};

// Throws a failed call as a SettingsException:
// 5 "Configuración no encontrada.", 14 "No se pudo conectar con el servidor.", 4 the
// time-out text, any other the server's message or "Error desconocido (<code>)".
[[noreturn]] void throwSettingsFailure(const Failure& grpcFailure);

}  // namespace morvia
