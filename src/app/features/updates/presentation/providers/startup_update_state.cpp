/*
 * Turns the state of the startup update into display texts and a bar value, choosing by `kind` and
 * reading just the fields that kind fills.
 */
#include "features/updates/presentation/providers/startup_update_state.h"

#include <algorithm>

namespace morvia {

QString StartupUpdateState::title() const {
  switch (kind) {
    case Kind::Checking: return QStringLiteral("Buscando actualizaciones");
    case Kind::Verifying: return QStringLiteral("Verificando la actualización");
    case Kind::Downloading:
      return version.isEmpty() ? QStringLiteral("Descargando actualización") : QStringLiteral("Descargando ") + version;
    case Kind::Installing:
      return version.isEmpty() ? QStringLiteral("Instalando actualización") : QStringLiteral("Instalando ") + version;
    case Kind::Passthrough: break;
  }
  // Reached for Passthrough. The switch has no default label, so a compiler can warn when a new
  // kind has no text.
  return {};
}

QString StartupUpdateState::detailText() const {
  switch (kind) {
    case Kind::Checking: return QStringLiteral("Un momento.");
    case Kind::Verifying: return detail;
    case Kind::Downloading: return QString::number(percent) + QLatin1Char('%');
    case Kind::Installing: return QStringLiteral("La aplicación se va a reiniciar sola. No la cierres.");
    case Kind::Passthrough: break;
  }
  return {};
}

std::optional<double> StartupUpdateState::progress() const {
  if (kind != Kind::Downloading) return std::nullopt;
  // Dividing by 100.0 keeps the fraction: 25 gives 0.25. A reported 104 is held at 1.0, while
  // detailText() prints the number as it came.
  return std::clamp(percent / 100.0, 0.0, 1.0);
}

}  // namespace morvia
