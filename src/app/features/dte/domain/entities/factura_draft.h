#pragma once
// A factura or credit note as the invoice modals and the point of sale hand it to the
// emission, and the outcome of one emission.
#include "features/dte/domain/entities/factura_detalle.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace morvia {

struct FacturaDraft {
  QString ciudad;
  QString comuna;
  QList<FacturaDetalle> detalle;
  QStringList detalleProductIds;  // by line position; may be shorter than detalle
  QString direccion;
  int fmaPago = 1;
  QString giro;
  QString razonSocial;
  QList<FacturaReferencia> referencias;
  QString rut;
  int tipoDte = 33;
};

struct FacturaEmissionResult {
  bool ok = false;
  std::optional<qint64> folio;
  std::optional<QString> dteXml;
  std::optional<QString> error;
  static FacturaEmissionResult success(qint64 folio, const QString& xml) { return {true, folio, xml, std::nullopt}; }
  static FacturaEmissionResult failure(const QString& error) { return {false, std::nullopt, std::nullopt, error}; }
};

}  // namespace morvia
