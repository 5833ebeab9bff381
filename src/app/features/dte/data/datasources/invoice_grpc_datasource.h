#pragma once
// The server's invoice service: the report of a factura or credit note issued here.
#include "core/providers/failure.h"
#include "core/session/api_clients.h"
#include "features/dte/domain/entities/factura_detalle.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace morvia {

// A refused report, worded as the tax-authority calls word theirs; the call's kind is
// its callFailure().
class InvoiceException : public Failure {
 public:
  using Failure::Failure;
};

// The server's acknowledgement; none of its values is used.
struct CreatedInvoice {};

struct InvoiceReport {
  QString ciudad, comuna;
  QList<FacturaDetalle> detalle;
  QString deviceId, direccion;
  qint64 dteCode = 33;
  QString dteXml;
  qint64 fmaPago = 1, folio = 0;
  QString giro;
  qint64 internalCode = 0;
  QStringList productIds;  // by line position; missing positions send ""
  QString razonSocial;
  QList<FacturaReferencia> referencias;
  QString rut, saleLocalId;
};

class InvoiceGrpcDatasource {
 public:
  explicit InvoiceGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}
  virtual ~InvoiceGrpcDatasource() = default;

  // Fails with an InvoiceException for a gRPC status; other failures pass through.
  [[nodiscard]] virtual Future<CreatedInvoice> createInvoice(const InvoiceReport& report) const;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

inline const Provider<InvoiceGrpcDatasource> invoiceGrpcDatasourceProvider{
    [](Scope& s) { return std::make_shared<InvoiceGrpcDatasource>(s.read(apiClientsProvider)); },
    "invoiceGrpcDatasourceProvider"};

}  // namespace morvia
