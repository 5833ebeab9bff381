/*
 * Builds the Spanish texts shown for the log, the start-up update and a manual update check. Each
 * function works from its arguments alone and performs no check itself, so callers pass in results
 * they already have.
 */
#include "features/dev_tools/domain/support_texts.h"

#include "features/updates/presentation/providers/startup_update_state.h"

namespace morvia {

// Splits at line feeds and joins the tail again: with a limit of 2, "a\nb\nc" becomes "b\nc". A
// log that fits comes back unchanged.
QString lastLogLines(const QString& log, int limit) {
  const QStringList lines = log.split(QLatin1Char('\n'));
  if (lines.size() <= limit) return log;
  return lines.mid(lines.size() - limit).join(QLatin1Char('\n'));
}

QString describeStartup(const StartupUpdateState& state) {
  using Kind = StartupUpdateState::Kind;
  switch (state.kind) {
    case Kind::Checking: return QStringLiteral("Consultando el canal…");
    case Kind::Verifying: return QStringLiteral("Verificando: ") + state.detail + QStringLiteral("…");
    case Kind::Downloading: return QStringLiteral("Descargando ") + state.version + QStringLiteral("…");
    case Kind::Installing: return QStringLiteral("Instalando ") + state.version + QStringLiteral("…");
    case Kind::Passthrough: break;
  }
  // Passthrough covers two endings, told apart by the optional reason: without one there was
  // nothing to apply, with one the update failed. The test must come before the dereference below.
  if (!state.reason) return QStringLiteral("Se entró a la app sin actualizar (no había nada que aplicar).");
  return QStringLiteral("Se entró a la app sin actualizar. Falló: ") + *state.reason;
}

std::optional<QString> whyUpdatesDisabled(const QStringList& pinnedKeyIds) {
  if (!pinnedKeyIds.isEmpty()) return std::nullopt;
  return QStringLiteral(
      "Este build se compiló SIN claves públicas pinneadas, así que no puede verificar la firma del índice y no se "
      "actualiza. Antes que aplicar algo que no se puede verificar, no se aplica nada. Se arregla al compilar, no acá.");
}

namespace manual_check {

QString upToDate() { return QStringLiteral("Al día: el canal no ofrece una versión más nueva."); }

QString notInSignedFeed(const QString& version) {
  return QStringLiteral("Disponible ") + version + QStringLiteral(", pero el índice firmado NO la declara. No se aplicaría.");
}

// Call this only after the signature has been verified: the first text says so, and nothing here
// checks it.
QString offered(const QString& version, const QString& keyId, const QString& signedSha256,
                const QString& channelSha256) {
  // Hex digests may differ in letter case and still be equal, "AB12" and "ab12" for instance. On a
  // mismatch both are printed as received, one above the other.
  if (signedSha256.toLower() == channelSha256.toLower())
    return QStringLiteral("Disponible ") + version + QStringLiteral(", firma verificada con la clave \"") + keyId +
           QStringLiteral("\". Se aplicaría en el próximo arranque.");
  return QStringLiteral("Disponible ") + version +
         QStringLiteral(", pero el sha256 firmado no coincide con el del canal. No se aplicaría.\n  firmado: ") +
         signedSha256 + QStringLiteral("\n  canal  : ") + channelSha256;
}

QString trustFailure(const QString& message) { return QStringLiteral("CONFIANZA: ") + message; }
QString failure(const QString& message) { return QStringLiteral("Falló: ") + message; }

}  // namespace manual_check

}  // namespace morvia
