#include "features/dte/domain/credit_note_draft.h"

#include "core/utils/checked_money.h"
#include "core/utils/rut.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <cstdlib>

namespace morvia {

const QList<NcOperationInfo>& ncOperations() {
  static const QList<NcOperationInfo> operations{
      {NcOperationType::anulacion, 1, "Anulación", "Anula el documento completo: mismo detalle, mismo monto."},
      {NcOperationType::devolucion, 3, "Devolución", "Devuelve parte o todo el detalle; ajustas cantidades por línea."},
      {NcOperationType::correccion, 2, "Corrección", "Corrige un error de texto, sin afectar montos."},
  };
  return operations;
}

const NcOperationInfo& ncOperationInfo(NcOperationType type) {
  for (const NcOperationInfo& info : ncOperations())
    if (info.type == type) return info;
  return ncOperations().first();
}

FacturaDetalle toFacturaDetalle(const DteReferenceDetalleDto& line, std::optional<double> cantidad) {
  const double quantity = cantidad.value_or(line.cantidad);
  FacturaDetalle d;
  d.nombre = line.nombre;
  d.cantidad = DteNumber(quantity);
  d.precio = DteNumber(line.precio);
  if (line.descuentoMonto >= 1) {
    d.descuentoMonto = line.cantidad != 0
                           ? static_cast<qint64>(std::round(static_cast<double>(line.descuentoMonto) * quantity / line.cantidad))
                           : line.descuentoMonto;
  }
  if (line.descuentoPct > 0) d.descuentoPct = DteNumber(line.descuentoPct);
  if (!line.unidadMedida.isEmpty()) d.unidadMedida = line.unidadMedida;
  d.exento = line.exento;
  return d;
}

FacturaDetalle toFacturaDetalle(const DteLookupResult& found, qsizetype index, std::optional<double> cantidad) {
  FacturaDetalle d = toFacturaDetalle(found.detalle[index], cantidad);
  if (found.dteCode == 34 || found.dteCode == 41) d.exento = true;
  return d;
}

bool foundPricesIncludeIva(const DteLookupResult& found) {
  qint64 taxable = 0;
  qint64 exempt = 0;
  for (qsizetype i = 0; i < found.detalle.size(); ++i) {
    const FacturaDetalle d = toFacturaDetalle(found, i);
    (d.exento ? exempt : taxable) += d.montoPesos();
  }
  // The signer's two ways: gross prices are the taxed total itself; net ones add 19 %
  // rounded half up.
  const qint64 grossTotal = taxable + exempt;
  const qint64 netTotal = taxable + (taxable * 19 * 2 + 100) / 200 + exempt;
  // Only compared: a total past the largest amount saturates instead of wrapping.
  const qint64 offGross = std::llabs(saturatingMultiply(grossTotal, 100) - found.totalCents);
  const qint64 offNet = std::llabs(saturatingMultiply(netTotal, 100) - found.totalCents);
  if (offGross != offNet) return offGross < offNet;
  return found.dteCode == 39 || found.dteCode == 41;
}

QString creditNoteFoundKind(qint64 code) {
  switch (code) {
    case 33:
      return QStringLiteral("Factura Afecta");
    case 34:
      return QStringLiteral("Factura Exenta");
    case 39:
      return QStringLiteral("Boleta Electrónica");
    case 41:
      return QStringLiteral("Boleta Exenta Electrónica");
    default:
      return QStringLiteral("DTE ") + QString::number(code);
  }
}

QString decimalText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
    return QString::number(static_cast<qint64>(value)) + QStringLiteral(".0");
  return QString::number(value, 'g', 15);
}

std::optional<QString> referenceDateOf(const QString& issuedAt) {
  const QString text = issuedAt.trimmed();
  QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!when.isValid()) when = QDateTime::fromString(text, Qt::ISODate);
  if (!when.isValid()) return std::nullopt;
  // The date in the zone the text states (or as written when it states none).
  return when.date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<QString> returnQuantityError(const QString& text, double found) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  bool ok = false;
  const double value = t.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < 0) return QStringLiteral("Inválido");
  if (value > found) return QStringLiteral("Máx. ") + decimalText(found);
  return std::nullopt;
}

bool isInternalCode(const QString& trimmed) {
  if (trimmed.size() != 16) return false;
  bool ok = false;
  trimmed.toLongLong(&ok);
  return ok;
}

CreditNoteOutcome buildCreditNoteDraft(const CreditNoteChoices& c) {
  QList<FacturaDetalle> lines;
  QStringList productIds;
  const QList<DteReferenceDetalleDto>& found = c.found.detalle;
  switch (c.operation) {
    case NcOperationType::anulacion:
      for (qsizetype i = 0; i < found.size(); ++i) {
        lines << toFacturaDetalle(c.found, i);
        productIds << found[i].productId;
      }
      break;
    case NcOperationType::devolucion:
      for (int i = 0; i < found.size() && i < c.returnQuantities.size(); ++i) {
        bool ok = false;
        const double quantity = c.returnQuantities[i].trimmed().toDouble(&ok);
        if (!ok || !(quantity > 0)) continue;
        lines << toFacturaDetalle(c.found, i, quantity);
        productIds << found[i].productId;
      }
      break;
    case NcOperationType::correccion: {
      FacturaDetalle d;
      d.nombre = c.correctedText.trimmed();
      d.cantidad = 1;
      d.precio = 0;
      lines << d;
      productIds << QString();
      break;
    }
  }
  if (c.operation == NcOperationType::devolucion && lines.isEmpty())
    return {std::nullopt, QStringLiteral("Ingresa al menos una cantidad a devolver.")};

  FacturaReferencia reference;
  reference.tpoDocRef = QString::number(c.found.dteCode);
  reference.folioRef = c.found.folio;
  reference.razonRef = c.operation == NcOperationType::anulacion    ? QStringLiteral("Anula Documento de Referencia")
                       : c.operation == NcOperationType::devolucion ? QStringLiteral("Devolución de mercadería")
                                                                    : c.correctedText.trimmed();
  reference.codRef = ncOperationInfo(c.operation).referenceCode;
  reference.indGlobal = c.operation == NcOperationType::anulacion;
  reference.fchRef = referenceDateOf(c.found.issuedAt);

  FacturaDraft draft;
  draft.tipoDte = 61;
  draft.fmaPago = 1;
  // Same prices as the referenced document, stated the same way: an annulment then totals
  // exactly what that document did.
  draft.mntBruto = foundPricesIncludeIva(c.found);
  draft.rut = normalizeRut(c.rut);
  draft.razonSocial = c.razonSocial.trimmed();
  draft.giro = c.giro.trimmed();
  draft.direccion = c.direccion.trimmed();
  draft.comuna = c.comuna.trimmed();
  draft.ciudad = c.ciudad.trimmed();
  draft.detalle = lines;
  draft.detalleProductIds = productIds;
  draft.referencias = {reference};
  draft.customer.orgId = c.orgId;
  draft.customer.clientType = QStringLiteral("person");
  draft.customer.rut = draft.rut;
  draft.customer.name = draft.razonSocial;
  draft.customer.active = true;
  return {draft, std::nullopt};
}

}  // namespace morvia
