#include "features/dte/domain/factura_preview_figures.h"

#include "core/utils/money.h"

#include <cmath>

namespace morvia {

namespace {
constexpr int kFacturaIvaPct = 19;
}  // namespace

FacturaPreviewTotals facturaPreviewTotals(const FacturaDraft& draft) {
  FacturaPreviewTotals t;
  const bool exemptDocument = draft.tipoDte == 34;
  for (const FacturaDetalle& line : draft.detalle) {
    const qint64 amount = line.montoPesos();
    if (exemptDocument || line.exento) t.netoExento += amount;
    else t.netoAfecto += amount;
  }
  // The split the signer states, by the same function.
  DocumentTaxSplit split;
  if (exemptDocument) split = {t.netoAfecto, t.netoExento, 0};
  else if (draft.mntBruto) split = splitGrossPesos(t.netoAfecto, t.netoExento, kFacturaIvaPct);
  else split = splitNetPesos(t.netoAfecto, t.netoExento, kFacturaIvaPct);
  t.netoAfecto = split.neto;
  t.iva = split.iva;
  t.total = t.netoAfecto + t.netoExento + t.iva;
  return t;
}

QString facturaPreviewDocLabel(int tipoDte) {
  if (tipoDte == 34) return QStringLiteral("Factura Exenta");
  if (tipoDte == 61) return QStringLiteral("Nota de Crédito Electrónica");
  return QStringLiteral("Factura Afecta");
}

QString facturaPaymentLabel(int fmaPago) {
  switch (fmaPago) {
    case 1:
      return QStringLiteral("Contado");
    case 2:
      return QStringLiteral("Crédito");
    case 3:
      return QStringLiteral("Sin costo");
    default:
      return QStringLiteral("Desconocido");
  }
}

QString facturaQuantityText(const FacturaDetalle& line) {
  const double quantity = line.cantidad.value();
  if (!line.unidadMedida || line.unidadMedida->isEmpty()) return QString::number(quantity, 'g', 12);
  return formatSoldQty(*line.unidadMedida, QString(), quantity);
}

QString facturaUnitPriceText(const FacturaDetalle& line) {
  const QString price = formatCLPFromPesos(static_cast<qint64>(std::round(line.precio.value())));
  if (!line.unidadMedida || line.unidadMedida->isEmpty()) return price;
  return price + QStringLiteral(" x ") + *line.unidadMedida;
}

QString facturaPdfFileName(int tipoDte, qint64 folio) {
  return (tipoDte == 61 ? QStringLiteral("nota_credito") : QStringLiteral("factura")) + QStringLiteral("_") +
         QString::number(folio) + QStringLiteral(".pdf");
}

}  // namespace morvia
