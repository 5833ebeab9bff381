// The one mapping from a gRPC status to the message a user reads, shared by every client.
#include "core/grpc/grpc_error.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace morvia;

TEST(GrpcStatusMessage, MapsEachStatusToItsText) {
  const QString notFound = QStringLiteral("Producto no encontrado.");
  struct Case {
    int code;
    QString server;
    QString notFound;
    QString expected;
  };
  const Case cases[] = {
      {4, QStringLiteral("deadline"), {}, QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo.")},
      {5, QStringLiteral("no row"), notFound, notFound},
      {5, QStringLiteral("no row"), {}, QStringLiteral("no row")},  // no text of its own: the server's
      {5, {}, {}, QStringLiteral("Error desconocido (5)")},
      {6, QStringLiteral("RUT duplicado"), {}, QStringLiteral("RUT duplicado")},
      {6, {}, {}, QStringLiteral("Conflicto al guardar.")},
      {14, QStringLiteral("connection refused"), {}, QStringLiteral("No se pudo conectar con el servidor.")},
      {9, QStringLiteral("Caja abierta"), {}, QStringLiteral("Caja abierta")},
      {13, {}, {}, QStringLiteral("Error desconocido (13)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(grpcStatusMessage(c.code, c.server, c.notFound), c.expected);
    EXPECT_EQ(grpcStatusMessage(GrpcError(c.code, c.server, QStringLiteral("/x.Y/Z")), c.notFound), c.expected);
  }
}

TEST(GrpcStatusMessage, AGrpcFailureIsFoundByTypeAfterTravelling) {
  const Failure travelled = Failure::from(std::make_exception_ptr(GrpcError(14, {}, QStringLiteral("/x.Y/Z"))));
  EXPECT_TRUE(travelled.is<GrpcError>());
  EXPECT_TRUE(GrpcError::isGrpcFailure(travelled));
  // A failure whose detail merely looks like one is not.
  EXPECT_FALSE(GrpcError::isGrpcFailure(Failure(QStringLiteral("x"), 14, QStringLiteral("grpc-status 14 en /x.Y/Z"))));
}
