/*
 * Gives the refused-device failure its fixed text and throws other failed calls as SiiException
 * with the shared wording.
 */
#include "features/dte/data/datasources/sii_exception.h"

namespace morvia {

SiiDeviceNotAllowedException::SiiDeviceNotAllowedException(const Failure& call)
    : SiiException(QStringLiteral("Este terminal no está autorizado para firmar documentos."), call) {}

void throwSiiFailure(const Failure& grpcFailure) { throwCallFailure<SiiException>(grpcFailure, siiCallTexts()); }

}  // namespace morvia
