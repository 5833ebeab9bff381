#include "features/dte/domain/entities/sii_document_type.h"

#include <array>

namespace morvia {

namespace {

constexpr std::array<SiiDocumentType, 37> kTypes{{
    {"30", "Factura"},
    {"32", "Factura de ventas y servicios no afectos o exentos de IVA"},
    {"33", "Factura Electrónica"},
    {"34", "Factura No Afecta o Exenta Electrónica"},
    {"35", "Boleta"},
    {"38", "Boleta Exenta"},
    {"39", "Boleta Electrónica"},
    {"40", "Liquidación Factura"},
    {"41", "Boleta Exenta Electrónica"},
    {"43", "Liquidación-Factura Electrónica"},
    {"45", "Factura de Compra"},
    {"46", "Factura de Compra Electrónica"},
    {"50", "Guía de Despacho"},
    {"52", "Guía de Despacho Electrónica"},
    {"55", "Nota de Débito"},
    {"56", "Nota de Débito Electrónica"},
    {"60", "Nota de Crédito"},
    {"61", "Nota de Crédito Electrónica"},
    {"110", "Factura de Exportación Electrónica"},
    {"111", "Nota de Débito de Exportación Electrónica"},
    {"112", "Nota de Crédito de Exportación Electrónica"},
    {"801", "Orden de Compra"},
    {"802", "Nota de Pedido"},
    {"803", "Contrato"},
    {"804", "Resolución"},
    {"805", "Proceso ChileCompra"},
    {"806", "Ficha ChileCompra"},
    {"807", "DUS (Documento Único de Salida)"},
    {"808", "Conocimiento de Embarque (B/L)"},
    {"809", "AWB (Air Waybill)"},
    {"810", "MIC/DTA"},
    {"811", "Carta de Porte"},
    {"812", "Resolución del SNA"},
    {"813", "Pasaporte"},
    {"814", "Certificado de Depósito Bolsa Prod. Chile"},
    {"815", "Vale de Prenda Bolsa Prod. Chile"},
    {"SET", "Referencia al Set de Pruebas (certificación)"},
}};

}  // namespace

std::span<const SiiDocumentType> siiDocumentTypes() { return kTypes; }

std::optional<SiiDocumentType> siiDocumentTypeFor(const QString& code) {
  for (const SiiDocumentType& t : kTypes)
    if (code == QLatin1String(t.code)) return t;
  return std::nullopt;
}

QString siiDocumentTypeLabel(const QString& code) {
  const auto t = siiDocumentTypeFor(code);
  return t ? QString::fromUtf8(t->name) : code;
}

}  // namespace morvia
