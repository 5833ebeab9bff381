#pragma once
// The lines, references and input of a factura as the counter hands them to the
// emission, and what the emission answers. Money in whole pesos.
#include "domain/catalog_entities.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <optional>

namespace morvia {

// One detail line of a factura.
struct FacturaDetalle {
  QString nombre;
  double cantidad = 0;
  int64_t precio = 0;
  std::optional<double> descuentoPct;
  std::optional<int64_t> descuentoMonto;
  std::optional<QString> unidadMedida;
  std::optional<QString> codigo;
  bool exento = false;
  friend bool operator==(const FacturaDetalle&, const FacturaDetalle&) = default;
};

// A reference of a factura or credit note to another document.
struct FacturaReferencia {
  QString tpoDocRef;
  int64_t folioRef = 0;
  std::optional<QString> razonRef;
  std::optional<int> codRef;
  bool indGlobal = false;
  std::optional<QString> rutOtr;
  std::optional<QString> fchRef;
  friend bool operator==(const FacturaReferencia&, const FacturaReferencia&) = default;
};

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

// `success` only when the factura was issued; otherwise `message` says why.
struct FacturaEmissionResult {
  bool success = false;
  QString message;
  friend bool operator==(const FacturaEmissionResult&, const FacturaEmissionResult&) = default;
};

}  // namespace morvia
