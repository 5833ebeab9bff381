#pragma once
// The documents that close a sale, with the codes stored in the sale row.
#include <QtCore/QString>

#include <optional>

namespace morvia {

enum class SaleDocType { boletaAfecta, boletaManual, factura };

// "boleta_afecta", "boleta_manual", "factura".
QString saleDocTypeCode(SaleDocType type);
std::optional<SaleDocType> saleDocTypeFrom(const QString& code);
// "Boleta afecta", "Boleta manual", "Factura".
QString saleDocTypeLabel(SaleDocType type);

enum class FacturaTipo { afecta, exenta };

// 33 and 34.
int facturaTipoCode(FacturaTipo tipo);
// "Factura Afecta", "Factura Exenta".
QString facturaTipoLabel(FacturaTipo tipo);

}  // namespace morvia
