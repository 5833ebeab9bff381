#pragma once
// A factura written by hand: the text of its line and reference rows turned into the
// document's lines and references, and the checks the form runs on "Continuar".
#include "features/dte/domain/factura_types.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>

namespace morvia {

// What the cashier typed in one line row.
struct ManualLineText {
  QString name;
  QString quantity;
  QString unitPrice;  // as the peso field shows it ("1.500")
  QString discountPct;
  bool exempt = false;
};

// What the cashier chose and typed in one reference row.
struct ManualReferenceText {
  std::optional<QString> typeCode;
  QString folio;
  QString reason;
  // The referenced document's date of issue: every reference in a signed document
  // carries one, so the row asks for it.
  QDate date;
};

// An integer or a decimal with a point, optionally signed ("1", "1.5", "-5", ".5");
// none for anything else (a decimal comma included).
std::optional<DteNumber> parseManualNumber(const QString& text);

// The line: name trimmed; quantity as a number (0 when it does not read); the unit
// price in whole pesos (0 when it does not read); the percent when given and readable.
FacturaDetalle manualLineToDetalle(const ManualLineText& line);
// The reference: the chosen type ("" when none), the folio (0 when it does not read),
// the reason when not empty, the date as "yyyy-MM-dd" when valid; not global, no code
// or RUT.
FacturaReferencia manualReferenceToReferencia(const ManualReferenceText& reference);

// The form's checks; none when the text is accepted.
std::optional<QString> manualRutError(const QString& text);
std::optional<QString> manualRazonSocialError(const QString& text);
std::optional<QString> manualGiroError(const QString& text);
std::optional<QString> manualLineNameError(const QString& text);
std::optional<QString> manualQuantityError(const QString& text);
std::optional<QString> manualUnitPriceError(const QString& text);

}  // namespace morvia
