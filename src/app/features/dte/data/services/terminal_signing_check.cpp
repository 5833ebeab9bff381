/*
 * Answers with a future that holds a problem text, or none when the stored certificate opens. The
 * emitter's row is read first; its encrypted material then goes to the vault, or, without
 * material, only the key store is probed. Signing failures become texts, other failures stay
 * failures.
 */
#include "features/dte/data/services/terminal_signing_check.h"

#include "core/providers/future_steps.h"
#include "core/security/signing_material_vault.h"
#include "database/app_database.h"
#include "database/daos/tax_document_daos.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"

namespace morvia {

using Problem = std::optional<QString>;

QString signingMaterialProblem(const Failure& failure) {
  if (SigningKeychainUnreachable::is(failure)) return keychainUnreachableMessage();
  return BoletaEmissionServiceImpl::materialError(failure.message());
}

Future<Problem> certificateProblem(const std::shared_ptr<db::AppDatabase>& database,
                                    const std::shared_ptr<SigningMaterialVault>& vault, const QString& orgId,
                                    QObject* context) {
  return thenOnUi(
      database->siiEmisorConfigDao().get(orgId), context,
      [vault, orgId, context](const std::optional<db::SiiEmisorConfigData>& emisor) -> Future<Problem> {
        // A missing row and a row with empty material take the same path below.
        if (emisor && !emisor->certMaterialEnc.isEmpty()) {
          // Opening is the whole test: the opened material is dropped at once.
          return thenOnUi(
              vault->open(orgId, emisor->certMaterialEnc), context, [](const SigningMaterial&) { return Problem(); },
              [](const Failure& f) -> Problem {
                if (!SigningMaterialUnavailable::is(f)) throw f;
                return signingMaterialProblem(f);
              });
        }
        // A reachable key store is still a problem here, as nothing is stored.
        return thenOnUi(
            vault->checkKeyStore(), context,
            [] { return Problem(QStringLiteral("Este equipo aún no tiene guardado el certificado de firma.")); },
            [](const Failure& f) -> Problem {
              if (!SigningMaterialUnavailable::is(f)) throw f;
              return signingMaterialProblem(f);
            });
      });
}

}  // namespace morvia
