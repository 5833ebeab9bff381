#pragma once
// What the factura preview shows of a draft: estimated totals in whole pesos and the
// labels of its type and payment form. The signer computes the final figures.
#include "features/dte/domain/factura_types.h"

#include <QtCore/QString>

namespace morvia {

struct FacturaPreviewTotals {
  qint64 netoAfecto = 0;
  qint64 netoExento = 0;
  qint64 iva = 0;
  qint64 total = 0;
  friend bool operator==(const FacturaPreviewTotals&, const FacturaPreviewTotals&) = default;
};

// Exempt lines, and every line of a 34, go to the exempt net; tax is 19 % of the
// affected net rounded half away from zero, none for a 34. With gross prices (MntBruto)
// the affected amount is split into net and IVA instead, and the total is the amounts.
FacturaPreviewTotals facturaPreviewTotals(const FacturaDraft& draft);
// "Factura Exenta" (34), "Nota de Crédito Electrónica" (61), else "Factura Afecta".
QString facturaPreviewDocLabel(int tipoDte);
// "Contado", "Crédito", "Sin costo", else "Desconocido".
QString facturaPaymentLabel(int fmaPago);
// The quantity column: a plain number, or with its unit (0.5 kg shows 500 g).
QString facturaQuantityText(const FacturaDetalle& line);
// "$1.500", followed by " x kg" when the line has a unit.
QString facturaUnitPriceText(const FacturaDetalle& line);
// "nota_credito_57.pdf" for a 61, "factura_57.pdf" otherwise.
QString facturaPdfFileName(int tipoDte, qint64 folio);

}  // namespace morvia
