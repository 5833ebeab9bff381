/*
 * Gives failed report calls the texts that the report screens show, from one table built on first
 * use.
 */
#include "features/reports/data/report_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwReportFailureFor(const Failure& grpcFailure) {
  static const CallFailureTexts kReportTexts{
      .unavailable = FailureText::fixed(QStringLiteral(
          "Sin conexión. Los reportes necesitan el servidor porque suman las ventas de todos los terminales.")),
      .timeout = FailureText::fixed(QStringLiteral("La consulta tardó demasiado. Intenta con un período más corto.")),
      .notFound = FailureText::fixed(QStringLiteral("La venta no existe.")),
      .alreadyExists = {},
      .other = FailureText::serverOr(QStringLiteral("Error al cargar el reporte.")),
  };
  // The function is declared noreturn, so this call has to throw on every path; returning from
  // here would be undefined behaviour.
  throwCallFailure<ReportException>(grpcFailure, kReportTexts);
}

ReportException noOrganisationFailure() {
  return ReportException(QStringLiteral("Sesión sin organización."));
}

// A ReportException already carries its screen text as its message, so both kinds of failure are
// read the same way.
QString reportFailureText(const Failure& failure) { return failure.message(); }

}  // namespace morvia
