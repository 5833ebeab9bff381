#pragma once
// Why a report could not be read, with the message the screens show unchanged. A failed
// call's kind travels with it (failure.callFailure()): a time-out, a sale that does not
// exist, no connection, or any other refusal; a session without an organisation has none.
#include "core/providers/failure.h"

#include <QtCore/QString>

namespace morvia {

class ReportException : public Failure {
 public:
  using Failure::Failure;
};

// Throws a failed report call as a ReportException in the reports' words: 4 "La consulta
// tardó demasiado. Intenta con un período más corto.", 5 "La venta no existe.", 14 "Sin
// conexión. Los reportes necesitan el servidor porque suman las ventas de todos los
// terminales.", any other the server's message or "Error al cargar el reporte.".
[[noreturn]] void throwReportFailureFor(const Failure& grpcFailure);

// "Sesión sin organización.": the reports need an organisation in the session.
ReportException noOrganisationFailure();

// The text a report screen shows for a failure: a report exception's message, any other
// failure's own text.
QString reportFailureText(const Failure& failure);

}  // namespace morvia
