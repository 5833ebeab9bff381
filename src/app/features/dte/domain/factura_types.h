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
  // The line prices include IVA (the document says MntBruto): a sale's factura, which
  // carries the cart's prices, and a credit note against a document that stated its
  // prices gross, so that its amounts are that document's own.
  bool mntBruto = false;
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
  // The local row of the document (pending or issued), when one was written.
  std::optional<QString> rowId;
  friend bool operator==(const FacturaEmissionResult&, const FacturaEmissionResult&) = default;
};

// What withdrawing a document that a screen sent answers: withdrawn (no pending row is
// left, so it is never issued), or issued meanwhile, with its folio and signed XML.
struct FacturaWithdrawal {
  bool withdrawn = true;
  std::optional<qint64> folio;
  std::optional<QString> dteXml;
  friend bool operator==(const FacturaWithdrawal&, const FacturaWithdrawal&) = default;
};

}  // namespace morvia

// Carried in a QVariant by the dialogs that return a draft.
Q_DECLARE_METATYPE(morvia::FacturaDraft)
