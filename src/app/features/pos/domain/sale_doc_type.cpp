/*
 * Maps the sale's document types to stored codes and Spanish labels, and codes back to types. The
 * reverse lookup goes through the forward one, so each code is spelled once.
 */
#include "features/pos/domain/sale_doc_type.h"

namespace morvia {

QString saleDocTypeCode(SaleDocType type) {
  switch (type) {
    case SaleDocType::boletaAfecta:
      return QStringLiteral("boleta_afecta");
    case SaleDocType::boletaManual:
      return QStringLiteral("boleta_manual");
    case SaleDocType::factura:
      return QStringLiteral("factura");
  }
  // Reached only by a value outside the enum; gives a null string.
  return {};
}

std::optional<SaleDocType> saleDocTypeFrom(const QString& code) {
  // A type added to the enum has to be added to this list too, or its code would not be read back.
  for (auto t : {SaleDocType::boletaAfecta, SaleDocType::boletaManual, SaleDocType::factura})
    if (saleDocTypeCode(t) == code) return t;
  return std::nullopt;
}

QString saleDocTypeLabel(SaleDocType type) {
  switch (type) {
    case SaleDocType::boletaAfecta:
      return QStringLiteral("Boleta afecta");
    case SaleDocType::boletaManual:
      return QStringLiteral("Boleta manual");
    case SaleDocType::factura:
      return QStringLiteral("Factura");
  }
  return {};
}

int facturaTipoCode(FacturaTipo tipo) { return tipo == FacturaTipo::exenta ? 34 : 33; }

QString facturaTipoLabel(FacturaTipo tipo) {
  return tipo == FacturaTipo::exenta ? QStringLiteral("Factura Exenta") : QStringLiteral("Factura Afecta");
}

}  // namespace morvia
