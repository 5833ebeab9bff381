#pragma once
// Whether this terminal can sign the organisation's documents with the certificate it
// keeps, and if not why, in the words the cashier and the manager read. The tax-authority
// settings page shows it beside the server's certificate, and no folios are leased for
// documents that could not be signed here.
#include "core/providers/failure.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QString>

#include <memory>
#include <optional>

class QObject;

namespace morvia {

class SigningMaterialVault;
namespace db {
class AppDatabase;
}

// The text kept with a document whose certificate could not be opened: the keychain's
// own message when it cannot be reached, else the vault's reason
// (BoletaEmissionServiceImpl::materialError).
QString signingMaterialProblem(const Failure& failure);

// None when the organisation's stored certificate opens on this terminal. Otherwise:
// - keychainUnreachableMessage() when the system keychain cannot be reached (with or
//   without stored material: without the keychain nothing can be stored either);
// - signingMaterialProblem() when stored material does not open;
// - "Este equipo aún no tiene guardado el certificado de firma." when none is stored.
// Other failures (of the database) pass on.
Future<std::optional<QString>> certificateProblem(const std::shared_ptr<db::AppDatabase>& database,
                                                   const std::shared_ptr<SigningMaterialVault>& vault,
                                                   const QString& orgId, QObject* context);

}  // namespace morvia
