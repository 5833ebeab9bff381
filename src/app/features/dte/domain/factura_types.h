#pragma once
// The lines, references and input of a factura as the counter hands them to the
// emission, and what the emission answers. Money in whole pesos.
#include "domain/catalog_entities.h"
#include "features/dte/domain/entities/factura_detalle.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

namespace morvia {

// What a factura is issued from.
struct FacturaEmissionInput {
  QString ciudad;
  QString comuna;
  CustomerEntity customer;
  QList<FacturaDetalle> detalle;
  QStringList detalleProductIds;
  QString direccion;
  int fmaPago = 1;
  QString giro;
  QString razonSocial;
  QList<FacturaReferencia> referencias;
  QString rut;
  int tipoDte = 33;
  friend bool operator==(const FacturaEmissionInput&, const FacturaEmissionInput&) = default;
};

// The modals' name for the same record.
using FacturaDraft = FacturaEmissionInput;

// `success` only when the factura was issued, with its folio and signed XML;
// otherwise `message` says why.
struct FacturaEmissionResult {
  bool success = false;
  QString message;
  std::optional<qint64> folio;
  std::optional<QString> dteXml;
  bool refused = false;  // the signer refused it; `message` is its answer
  friend bool operator==(const FacturaEmissionResult&, const FacturaEmissionResult&) = default;
};

}  // namespace morvia

// Carried in a QVariant by the dialogs that return a draft.
Q_DECLARE_METATYPE(morvia::FacturaDraft)
