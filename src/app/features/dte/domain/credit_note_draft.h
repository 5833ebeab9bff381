#pragma once
// A credit note (document 61) against a document issued earlier: the three operations,
// the conversion of the found lines, and the draft built from the cashier's choices.
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "features/dte/domain/factura_types.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace morvia {

enum class NcOperationType { anulacion, devolucion, correccion };

struct NcOperationInfo {
  NcOperationType type;
  qint64 referenceCode;
  const char* title;
  const char* description;
};

// In the order the cards show them.
const QList<NcOperationInfo>& ncOperations();
const NcOperationInfo& ncOperationInfo(NcOperationType type);

// The found line as a credit-note line; `cantidad` replaces its quantity and scales an
// amount discount with it (rounded half away from zero).
FacturaDetalle toFacturaDetalle(const DteReferenceDetalleDto& line, std::optional<double> cantidad = std::nullopt);
// The same for a line of the found document: every line of an exempt document (34, 41)
// is exempt in the credit note too, whether or not the line says so.
FacturaDetalle toFacturaDetalle(const DteLookupResult& found, qsizetype index,
                                std::optional<double> cantidad = std::nullopt);
// Whether the found document's line prices include IVA. The lookup does not say it, but
// its total does: the convention whose total (as the signer computes it) is the stated
// one; when both give the same total, a boleta's prices are gross and a factura's net.
bool foundPricesIncludeIva(const DteLookupResult& found);

// "Factura Afecta" (33), "Factura Exenta" (34), "Boleta Electrónica" (39),
// "Boleta Exenta Electrónica" (41), else "DTE <code>".
QString creditNoteFoundKind(qint64 code);
// The calendar date of an emission time as written in it ("yyyy-MM-dd"), none when the
// text is not a date and time.
std::optional<QString> referenceDateOf(const QString& issuedAt);
// The check of a return quantity against what is left to return of the line: none when
// fine (empty is 0; "1,5" and "1.5" both read as one and a half).
std::optional<QString> returnQuantityError(const QString& text, double left);
// A return quantity as typed: nothing when it does not read as a number.
std::optional<double> returnQuantityOf(const QString& text);
// True for 16 characters that read as an integer.
bool isInternalCode(const QString& trimmed);

// A credit note this terminal holds (issued, or waiting to be), as stored.
struct HeldCreditNote {
  QList<FacturaDetalle> detalle;
  QStringList productIds;
  QList<FacturaReferencia> referencias;
  bool mntBruto = false;
};

// What credit notes issued earlier already took from the found document: those this
// terminal holds, and the server's state of the document where it says it is annulled.
struct PriorCredits {
  bool annulled = false;
  QList<double> returned;   // per found line, the quantity already credited
  qint64 creditedPesos = 0;  // the totals of the credit notes that reference it
  bool any() const;
};
PriorCredits priorCreditsOf(const DteLookupResult& found, const QList<HeldCreditNote>& held);
// What is left to credit of a found line.
double quantityLeft(const DteLookupResult& found, const PriorCredits& prior, qsizetype line);
// Why `operation` cannot be made against the found document any more, none when it can
// (a correction of text never moves money, so it is always allowed).
std::optional<QString> creditRefusal(const DteLookupResult& found, const PriorCredits& prior, NcOperationType operation);

struct CreditNoteChoices {
  DteLookupResult found;
  NcOperationType operation = NcOperationType::anulacion;
  QString rut, razonSocial, giro, direccion, comuna, ciudad, correctedText;
  QStringList returnQuantities;  // one per found line, for a devolución
  QString orgId;
  PriorCredits prior;
};

struct CreditNoteOutcome {
  std::optional<FacturaDraft> draft;
  std::optional<QString> detailError;  // "Ingresa al menos una cantidad a devolver."
};

// The draft of the credit note (fields already checked by the form). It never takes
// the document past its own total: an annulment of an annulled document, or a return
// of more than is left, gives a detail error instead.
CreditNoteOutcome buildCreditNoteDraft(const CreditNoteChoices& choices);

}  // namespace morvia
