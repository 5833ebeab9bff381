#pragma once
// The thermal ticket of an electronic factura, laid out like its printed form: the
// tributary copy and, once stamped, the cedible copy with the acknowledgement of
// receipt, on one strip.
#include "core/providers/clock.h"
#include "database/tables/schema.h"
#include "features/tickets/domain/ticket_item_lines.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <optional>

namespace morvia {

// One detail line of the factura as the ticket reads it (whole pesos): the invoice
// line's own fields and its derived amounts.
struct FacturaTicketLine {
  QString nombre;
  QString codigo;
  double cantidad = 1;
  QString unidadMedida;  // empty when the quantity has no unit
  double precio = 0;
  int64_t baseMontoPesos = 0;
  int64_t descuentoPesos = 0;
  bool exento = false;
  int64_t montoPesos() const { return baseMontoPesos - descuentoPesos; }
};

// One referenced document; the type's name is empty when the code names no known type.
struct FacturaTicketReference {
  QString tpoDocRef;
  QString tipoNombre;
  int64_t folioRef = 0;
  QString fchRef;  // "yyyy-MM-dd" as stored, or empty
  QString razonRef;
};

struct FacturaTicketInput {
  int dteCode = 33;  // 33 afecta, 34 exenta
  QList<FacturaTicketLine> lines;
  bool mntBruto = true;  // the taxed lines' amounts include IVA
  std::optional<db::SiiEmisorConfigData> emitter;
  QString receptorRut;
  QString receptorRazonSocial;
  QString giro;
  QString direccion;
  QString comuna;
  QString ciudad;
  QList<FacturaTicketReference> references;
  QString branchName;
  QString terminalName;
  std::optional<int64_t> folio;
  std::optional<QImage> timbre;
  std::optional<QDateTime> issuedAt;  // the time of the build when absent
  std::optional<int64_t> internalCode;

  bool stamped() const { return folio.has_value() && timbre.has_value() && !timbre->isNull(); }
  QString tipoDocumento() const;
  QString resolucionLegend() const;
};

// A detail line as an item of the ticket: the quantity with its unit ("1.25kg"), the
// unit price rounded to whole pesos, the line's discount and its net amount.
TicketItemLine facturaItemLine(const FacturaTicketLine& line);

class FacturaTicketBuilder {
 public:
  explicit FacturaTicketBuilder(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

  QByteArray build(const FacturaTicketInput& input) const;

 private:
  std::shared_ptr<const Clock> clock_;
};

}  // namespace morvia
