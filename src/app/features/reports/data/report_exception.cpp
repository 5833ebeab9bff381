#include "features/reports/data/report_exception.h"

#include "core/grpc/grpc_error.h"

namespace morvia {

void throwReportFailureFor(const Failure& grpcFailure) {
  const auto* grpc = grpcFailure.as<GrpcError>();
  const int status = grpc ? grpc->statusCode() : grpcFailure.code();
  switch (status) {
    case grpc_status::kDeadlineExceeded:
      throw ReportTimeoutException(QStringLiteral("La consulta tardó demasiado. Intenta con un período más corto."),
                                   grpcFailure);
    case grpc_status::kNotFound:
      throw ReportNotFoundException(QStringLiteral("La venta no existe."), grpcFailure);
    case grpc_status::kUnavailable:
      throw ReportOfflineException(
          QStringLiteral("Sin conexión. Los reportes necesitan el servidor porque suman las ventas de todos los "
                         "terminales."),
          grpcFailure);
    default: break;
  }
  const auto serverText = grpc ? grpc->statusMessage() : std::nullopt;
  throw UnknownReportException(serverText ? *serverText : QStringLiteral("Error al cargar el reporte."), grpcFailure);
}

UnknownReportException noOrganisationFailure() {
  return UnknownReportException(QStringLiteral("Sesión sin organización."));
}

QString reportFailureText(const Failure& failure) { return failure.message(); }

}  // namespace morvia
