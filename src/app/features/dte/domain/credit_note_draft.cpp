/*
 * Turns a document found by lookup and the cashier's choices into the draft of a credit note, or
 * into the reason why there can be none. priorCreditsOf first sums up what the held notes already
 * took; its result travels inside the choices and feeds creditRefusal and quantityLeft.
 * buildCreditNoteDraft applies those two, converts the lines with toFacturaDetalle, and finally
 * compares the draft's total with the money still to be credited. Quantities are doubles, so their
 * limits are compared with a small tolerance.
 */
#include "features/dte/domain/credit_note_draft.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/utils/number_text.h"
#include "core/utils/peso_input.h"
#include "core/utils/rut.h"
#include "features/dte/domain/factura_preview_figures.h"

#include <QtCore/QDateTime>

#include <cmath>
#include <cstdlib>

namespace morvia {

namespace {
// Quantities are read with at most three decimals; below this they are equal.
constexpr double kQuantityTolerance = 1e-6;
}  // namespace

const QList<NcOperationInfo>& ncOperations() {
  static const QList<NcOperationInfo> operations{
      {NcOperationType::anulacion, 1, "Anulación", "Anula el documento completo: mismo detalle, mismo monto."},
      {NcOperationType::devolucion, 3, "Devolución", "Devuelve parte o todo el detalle; ajustas cantidades por línea."},
      {NcOperationType::correccion, 2, "Corrección", "Corrige un error de texto, sin afectar montos."},
  };
  return operations;
}

// All three operations are in the list, so the fallback to its first entry serves only a value
// outside the enum.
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

// Adds up the lines as the credit note would state them and tries both readings. For a line of
// 1000 and a stated total of 1190 pesos, gross gives 1000 and net gives 1190, so the prices are
// net. For a line of 1190 with the same total, gross matches exactly and net gives 1416.
bool foundPricesIncludeIva(const DteLookupResult& found) {
  qint64 taxable = 0;
  qint64 exempt = 0;
  for (qsizetype i = 0; i < found.detalle.size(); ++i) {
    const FacturaDetalle d = toFacturaDetalle(found, i);
    (d.exento ? exempt : taxable) += d.montoPesos();
  }
  // The signer's two ways: gross prices are the taxed total itself; net ones add 19 %
  // rounded half up.
  const qint64 grossTotal = splitGrossPesos(taxable, exempt, 19).total();
  const qint64 netTotal = splitNetPesos(taxable, exempt, 19).total();
  // Only compared: a total past the largest amount saturates instead of wrapping.
  const qint64 offGross = std::llabs(saturatingMultiply(grossTotal, 100) - found.totalCents);
  const qint64 offNet = std::llabs(saturatingMultiply(netTotal, 100) - found.totalCents);
  if (offGross != offNet) return offGross < offNet;
  // A tie is normal when no line is taxed: there is no IVA to tell the two readings apart, so the
  // document type decides.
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

// No conversion to local time or UTC takes place: 23:30 at offset -04:00 keeps its own day,
// although in UTC the next one has begun.
std::optional<QString> referenceDateOf(const QString& issuedAt) {
  const QString text = issuedAt.trimmed();
  QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!when.isValid()) when = QDateTime::fromString(text, Qt::ISODate);
  if (!when.isValid()) return std::nullopt;
  // The date in the zone the text states (or as written when it states none).
  return when.date().toString(QStringLiteral("yyyy-MM-dd"));
}

std::optional<double> returnQuantityOf(const QString& text) { return parseDecimalText(text); }

std::optional<QString> returnQuantityError(const QString& text, double left) {
  if (text.trimmed().isEmpty()) return std::nullopt;
  const std::optional<double> value = returnQuantityOf(text);
  if (!value || !std::isfinite(*value) || *value < 0) return QStringLiteral("Inválido");
  // The tolerance absorbs binary rounding: 1.2 - 0.9 is stored slightly below 0.3, and a typed 0.3
  // must still pass.
  if (*value > left + kQuantityTolerance) return QStringLiteral("Máx. ") + decimalCommaText(std::max(0.0, left));
  return std::nullopt;
}

bool PriorCredits::any() const { return annulled || creditedPesos > 0; }

namespace {

// The server's words for a document that a credit note annulled.
bool serverSaysAnnulled(const QString& status) {
  const QString s = status.trimmed().toLower();
  return s == QLatin1String("annulled") || s == QLatin1String("anulado") || s == QLatin1String("anulada") ||
         s == QLatin1String("voided");
}

// As soon as either side has a product id the ids must be equal, so a line with an id does not
// match one without. Name and price must agree in any case, which keeps apart two lines of one
// product sold at different prices.
bool sameLine(const DteReferenceDetalleDto& found, const FacturaDetalle& credited, const QString& creditedProductId) {
  if (!found.productId.isEmpty() || !creditedProductId.isEmpty())
    if (found.productId != creditedProductId) return false;
  return found.nombre == credited.nombre && std::fabs(found.precio - credited.precio.value()) < kQuantityTolerance;
}

// `whole` must not be 0; the caller tests the found quantity first.
qint64 roundedShare(qint64 amount, double part, double whole) {
  return static_cast<qint64>(std::llround(static_cast<double>(amount) * part / whole));
}

}  // namespace

// Takes each held note whose references name this document's code and folio, adds its total to the
// credited money, and then either marks the document annulled or spreads the note's quantities
// over the found lines.
PriorCredits priorCreditsOf(const DteLookupResult& found, const QList<HeldCreditNote>& held) {
  PriorCredits prior;
  prior.annulled = serverSaysAnnulled(found.status);
  prior.returned = QList<double>(found.detalle.size(), 0.0);
  const QString code = QString::number(found.dteCode);
  for (const HeldCreditNote& note : held) {
    const auto refers = std::find_if(note.referencias.cbegin(), note.referencias.cend(), [&](const FacturaReferencia& r) {
      return r.tpoDocRef.trimmed() == code && r.folioRef == found.folio;
    });
    if (refers == note.referencias.cend()) continue;
    // A reference without a code counts as 0, so it is handled as a return unless it is global.
    const qint64 kind = refers->codRef.value_or(0);
    if (kind == ncOperationInfo(NcOperationType::correccion).referenceCode) continue;  // moves no money
    FacturaDraft asDraft;
    asDraft.tipoDte = 61;
    // The note's own price convention is kept, as it may differ from that of other notes and
    // changes the total.
    asDraft.mntBruto = note.mntBruto;
    asDraft.detalle = note.detalle;
    prior.creditedPesos += facturaPreviewTotals(asDraft).total;
    // The quantities of an annulling note are not added to `returned`, so quantityLeft may still
    // be positive for an annulled document. Test `annulled` first, as creditRefusal does.
    if (kind == ncOperationInfo(NcOperationType::anulacion).referenceCode || refers->indGlobal) {
      prior.annulled = true;
      continue;
    }
    // Each credited quantity goes to the found lines it matches, in their order, up to
    // what each line had.
    for (qsizetype i = 0; i < note.detalle.size(); ++i) {
      const FacturaDetalle& line = note.detalle[i];
      double quantity = line.cantidad.isZero() ? 1.0 : line.cantidad.value();
      const QString productId = i < note.productIds.size() ? note.productIds[i] : QString();
      // With found lines of 2 and 3 units of the same product, a note for 4 takes 2 from the first
      // and 2 from the second, leaving 0 and 1. A quantity that finds no room is dropped here; its
      // money is already in creditedPesos.
      for (qsizetype j = 0; j < found.detalle.size() && quantity > kQuantityTolerance; ++j) {
        if (!sameLine(found.detalle[j], line, productId)) continue;
        const double room = std::max(0.0, found.detalle[j].cantidad - prior.returned[j]);
        const double taken = std::min(room, quantity);
        prior.returned[j] += taken;
        quantity -= taken;
      }
    }
  }
  return prior;
}

// `line` must be a valid index of the found lines. `returned` may be shorter, as in a default
// PriorCredits, and then nothing counts as returned.
double quantityLeft(const DteLookupResult& found, const PriorCredits& prior, qsizetype line) {
  const double returned = line < prior.returned.size() ? prior.returned[line] : 0.0;
  return std::max(0.0, found.detalle[line].cantidad - returned);
}

// The order matters: a correction passes even on an annulled document, and a partly returned one
// refuses an annulment but still accepts a return. A document without lines has nothing left and
// is refused as fully returned.
std::optional<QString> creditRefusal(const DteLookupResult& found, const PriorCredits& prior, NcOperationType operation) {
  if (operation == NcOperationType::correccion) return std::nullopt;
  if (prior.annulled) return QStringLiteral("Este documento ya fue anulado con una nota de crédito.");
  if (operation == NcOperationType::anulacion && prior.creditedPesos > 0)
    return QStringLiteral("Este documento ya tiene devoluciones por ") + formatCLPFromPesos(prior.creditedPesos) +
           QStringLiteral(": usa Devolución para lo que queda.");
  bool anyLeft = false;
  for (qsizetype i = 0; i < found.detalle.size(); ++i) anyLeft |= quantityLeft(found, prior, i) > kQuantityTolerance;
  if (!anyLeft) return QStringLiteral("Este documento ya fue devuelto por completo.");
  return std::nullopt;
}

// A leading sign takes up one of the 16 characters. Sixteen digits fit in 64 bits, so the length
// test rules out overflow.
bool isInternalCode(const QString& trimmed) {
  if (trimmed.size() != 16) return false;
  bool ok = false;
  trimmed.toLongLong(&ok);
  return ok;
}

// Returns either a draft or an error, not both. The refusal is tested here again, so a draft does
// not depend on the caller having asked first.
CreditNoteOutcome buildCreditNoteDraft(const CreditNoteChoices& c) {
  if (auto refused = creditRefusal(c.found, c.prior, c.operation)) return {std::nullopt, refused};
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
      // Lines beyond the end of the quantity list are not returned, and neither are those whose
      // text is empty or unreadable, which read as 0.
      for (int i = 0; i < found.size() && i < c.returnQuantities.size(); ++i) {
        const double quantity = returnQuantityOf(c.returnQuantities[i]).value_or(0);
        if (!(quantity > 0)) continue;
        const double before = i < c.prior.returned.size() ? c.prior.returned[i] : 0.0;
        if (quantity > quantityLeft(c.found, c.prior, i) + kQuantityTolerance)
          return {std::nullopt, QStringLiteral("Se devuelve más de lo que queda de ") + found[i].nombre + QLatin1Char('.')};
        // Three single returns from a line of 3 units with 1000 off get 333, 334 and 333, the
        // steps between the rounded shares 333, 667 and 1000. Scaling each return on its own would
        // give 333 three times and lose a peso.
        FacturaDetalle line = toFacturaDetalle(c.found, i, quantity);
        // The discount share of the units returned so far and of these together, less
        // what the earlier returns took: the returns of a line add up to its discount.
        if (before > 0 && found[i].descuentoMonto >= 1 && found[i].cantidad != 0)
          line.descuentoMonto = roundedShare(found[i].descuentoMonto, before + quantity, found[i].cantidad) -
                                roundedShare(found[i].descuentoMonto, before, found[i].cantidad);
        lines << line;
        productIds << found[i].productId;
      }
      break;
    // A correction carries one line of price 0 that holds the text. The empty product id keeps
    // both lists the same length, since they are matched by index.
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
  // priorCreditsOf takes either this flag or the annulment code as a sign that the whole document
  // was credited.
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
  // A second limit, in money, besides the one on quantities: with 10000 stated and 7000 credited,
  // a draft of 3001 is refused. Equal amounts pass, so the last return can use up the rest.
  if (c.operation != NcOperationType::correccion) {
    const qint64 left = centsToPesos(c.found.totalCents) - c.prior.creditedPesos;
    if (facturaPreviewTotals(draft).total > left)
      return {std::nullopt, QStringLiteral("La nota de crédito supera lo que queda por acreditar del documento (") +
                                formatCLPFromPesos(std::max<qint64>(0, left)) + QStringLiteral(").")};
  }
  // The customer repeats the normalised RUT and the trimmed name, so this must follow their
  // assignment above.
  draft.customer.orgId = c.orgId;
  draft.customer.clientType = QStringLiteral("person");
  draft.customer.rut = draft.rut;
  draft.customer.name = draft.razonSocial;
  draft.customer.active = true;
  return {draft, std::nullopt};
}

}  // namespace morvia
