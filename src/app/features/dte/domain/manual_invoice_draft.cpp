#include "features/dte/domain/manual_invoice_draft.h"

#include "core/utils/peso_input.h"

#include <QtCore/QRegularExpression>

#include <cmath>

namespace morvia {

namespace {

std::optional<QString> manualRequiredText(const QString& text, const char* message) {
  if (text.trimmed().isEmpty()) return QString::fromUtf8(message);
  return std::nullopt;
}

}  // namespace

std::optional<DteNumber> parseManualNumber(const QString& text) {
  static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
  static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.\\d*|\\.\\d+)$"));
  const QString t = text.trimmed();
  bool ok = false;
  if (integer.match(t).hasMatch()) {
    const qint64 value = t.toLongLong(&ok);
    if (ok) return DteNumber::ofInteger(value);
  }
  if (integer.match(t).hasMatch() || decimal.match(t).hasMatch()) {
    const double value = t.toDouble(&ok);
    if (ok && std::isfinite(value)) return DteNumber::ofReal(value);
  }
  return std::nullopt;
}

FacturaDetalle manualLineToDetalle(const ManualLineText& line) {
  FacturaDetalle d;
  d.nombre = line.name.trimmed();
  d.cantidad = parseManualNumber(line.quantity).value_or(DteNumber::ofInteger(0));
  d.precio = DteNumber::ofInteger(pesoRawValue(line.unitPrice));
  if (!line.discountPct.trimmed().isEmpty()) d.descuentoPct = parseManualNumber(line.discountPct);
  d.exento = line.exempt;
  return d;
}

FacturaReferencia manualReferenceToReferencia(const ManualReferenceText& reference) {
  FacturaReferencia r;
  r.tpoDocRef = reference.typeCode.value_or(QString());
  bool ok = false;
  const qint64 folio = reference.folio.trimmed().toLongLong(&ok);
  r.folioRef = ok ? folio : 0;
  const QString reason = reference.reason.trimmed();
  if (!reason.isEmpty()) r.razonRef = reason;
  if (reference.date.isValid()) r.fchRef = reference.date.toString(QStringLiteral("yyyy-MM-dd"));
  r.indGlobal = false;
  return r;
}

std::optional<QString> manualRutError(const QString& text) { return manualRequiredText(text, "El RUT es obligatorio"); }

std::optional<QString> manualRazonSocialError(const QString& text) {
  return manualRequiredText(text, "La razón social es obligatoria");
}

std::optional<QString> manualGiroError(const QString& text) {
  return manualRequiredText(text, "El giro es obligatorio para facturar");
}

std::optional<QString> manualLineNameError(const QString& text) { return manualRequiredText(text, "Requerido"); }

std::optional<QString> manualQuantityError(const QString& text) {
  const auto quantity = parseManualNumber(text);
  if (!quantity || quantity->value() <= 0) return QStringLiteral("Inválido");
  return std::nullopt;
}

std::optional<QString> manualUnitPriceError(const QString& text) {
  if (pesoRawValue(text) < 1) return QStringLiteral("Inválido");
  return std::nullopt;
}

}  // namespace morvia
