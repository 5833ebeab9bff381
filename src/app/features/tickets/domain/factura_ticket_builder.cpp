/*
 * Lays out the printed ticket of a factura as ESC/POS bytes. build creates one generator and lets
 * FacturaLayout write the whole document into it, once for a pending factura and twice for a
 * stamped one, the second time as the assignable copy. document sets the order of the blocks, and
 * the small helpers fit text to the 48 character line. All blocks share the generator's current
 * style, so a block that switches to font B must switch back before the next one starts.
 */
#include "features/tickets/domain/factura_ticket_builder.h"

#include "core/utils/money.h"
#include "features/tickets/domain/ticket_rows.h"
#include "features/tickets/domain/escpos_generator.h"
#include "features/tickets/domain/ticket_images.h"
#include "features/tickets/domain/ticket_text.h"

#include <cmath>

namespace morvia {

namespace {

constexpr int kLine = EscPosGenerator::kFontACharsPerLine;
// Font B characters are 9 dots wide: 576 / 9 = 64.
constexpr int kSmallLine = 64;

const QString kVerifyText = QStringLiteral("Verifique documento: www.sii.cl");
const QString kAcuseText = QStringLiteral(
    "El acuse de recibo que se declara en este acto, de acuerdo a lo dispuesto en la letra b) del Art. 4 y la "
    "letra c) del Art. 5 de la ley 19.983, acredita que la entrega de mercaderias o servicio(s) prestado(s) "
    "ha(n) sido recibido(s).");

QString fmtDate(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("dd-MM-yyyy")); }

// Pads to 11 characters, the length of the "Giro:      " and "Direccion: " labels, so the
// customer's values start in one column.
QString labeled(const QString& label, const QString& value) { return label.leftJustified(11) + value; }

// A reference's date as dd-MM-yyyy, or as written when it cannot be read.
QString referenceDate(const QString& text) {
  if (text.isEmpty()) return {};
  // The formats are tried from the fullest to the plainest, and each attempt runs only when the
  // one before failed.
  QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(text, Qt::ISODate);
  if (!time.isValid()) {
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid()) return date.toString(QStringLiteral("dd-MM-yyyy"));
    return text;
  }
  // A date-time without a zone is a local time; one with a zone is shown in local time.
  return fmtDate(time);
}

// Writes one document into a generator it does not own. The generator and the input are held by
// reference and must outlive the layout.
class FacturaLayout {
 public:
  FacturaLayout(EscPosGenerator& out, const FacturaTicketInput& doc, const QDateTime& issuedAt)
      : out_(out), doc_(doc), issuedAt_(issuedAt) {}

  // Writes one full copy, ending in a cut. The assignable copy differs only in the receipt block
  // after the totals and the "CEDIBLE" mark at the foot.
  void document(bool cedible) {
    // Names font A outright, because the line styles below mostly name no font and would keep
    // whatever is current.
    out_.setStyle({TicketAlign::left, false, TicketFont::a});
    out_.feed(1);
    header();
    emisor();
    receptor();
    if (!doc_.references.isEmpty()) referencias();
    detalle();
    totales();
    if (cedible) acuseRecibo();
    // The stamp image is dereferenced here and the folio in header with no check but stamped(), so
    // stamped() must imply that both are present.
    if (doc_.stamped()) {
      out_.feed(1);
      out_.image(*doc_.timbre);
      out_.textLine(QStringLiteral("Timbre Electronico SII"), TicketStyle::centered());
      small(doc_.resolucionLegend(), TicketAlign::center);
      if (doc_.internalCode) ticketInternalCodeBlock(out_, *doc_.internalCode);
    }
    if (cedible) {
      out_.feed(1);
      out_.textLine(QStringLiteral("CEDIBLE"), TicketStyle::centered(true));
    }
    out_.feed(2);
    out_.cut();
  }

 private:
  void line(const QString& text, const TicketStyle& style = {}) { out_.textLine(text, style); }

  // Puts two texts at the two ends of one line when at least three blanks fit between them,
  // otherwise on two lines. Lengths of 20 and 25 make exactly 48 with the gap and share a line; 20
  // and 26 do not.
  void pair(const QString& left, const QString& right) {
    // Converted before measuring, because the padding must count the characters that will be
    // printed.
    const QString l = toTicketText(left);
    const QString r = toTicketText(right);
    if (l.size() + r.size() + 3 > kLine) {
      line(l);
      line(r);
    } else {
      line(l.leftJustified(kLine - r.size()) + r);
    }
  }

  // Wraps the value in the space beside its label and indents the following lines by the label's
  // length. "Casa Matriz: " has 13 characters, which leaves 35 for each piece.
  void wrapped(const QString& label, const QString& value) {
    const QStringList parts = wrapTicketText(toTicketText(value), kLine - static_cast<int>(label.size()));
    for (qsizetype i = 0; i < parts.size(); ++i) line((i == 0 ? label : QString(label.size(), QLatin1Char(' '))) + parts[i]);
  }

  void small(const QString& text, TicketAlign align = TicketAlign::left) {
    for (const QString& part : wrapTicketText(toTicketText(text), kSmallLine)) line(part, {align, false, TicketFont::b});
    // Returns to font A because later styles name no font. Otherwise the next rule would cover
    // only 48 * 9 = 432 of the 576 dots.
    out_.setStyle({TicketAlign::left, false, TicketFont::a});
  }

  void amountRow(const QString& label, int64_t amount, bool bold = false) {
    // 24 characters of label, the "$" and 23 of amount fill the line of 48, so the amounts line up
    // on the right.
    line(label.leftJustified(24) + QLatin1Char('$') + formatThousands(amount).rightJustified(23), {TicketAlign::left, bold});
  }

  void header() {
    const QImage bar = renderRule();
    out_.image(bar);
    out_.feed(1);
    line(QStringLiteral("R.U.T.: ") + (doc_.emitter ? doc_.emitter->rutEmisor : QString()), TicketStyle::centered());
    line(doc_.tipoDocumento(), TicketStyle::centered(true));
    // Without a stamp the number is never read, and the pending notice takes its place.
    line(doc_.stamped() ? QStringLiteral("Nro. ") + QString::number(*doc_.folio) : QStringLiteral("PENDIENTE DE TIMBRAJE"),
         TicketStyle::centered(true));
    out_.feed(1);
    out_.image(bar);
    if (doc_.emitter && !doc_.emitter->cdgSiiSucur.isEmpty()) {
      out_.feed(1);
      line(QStringLiteral("S.I.I. - ") + doc_.emitter->cdgSiiSucur, TicketStyle::centered());
    }
    out_.feed(1);
  }

  void emisor() {
    if (doc_.emitter) {
      const db::SiiEmisorConfigData& e = *doc_.emitter;
      if (!e.razonSocial.isEmpty()) line(e.razonSocial, TicketStyle::boldLeft());
      if (!e.dirOrigen.isEmpty()) {
        wrapped(QStringLiteral("Casa Matriz: "),
                e.dirOrigen + (e.cmnaOrigen.isEmpty() ? QString() : QStringLiteral(", ") + e.cmnaOrigen));
        // The 13 blanks match the "Casa Matriz: " label, which puts the city under the address. It
        // is printed only when there is an address.
        if (!e.ciudadOrigen.isEmpty()) line(QString(13, QLatin1Char(' ')) + e.ciudadOrigen);
      }
      if (!e.giroEmis.isEmpty()) wrapped(QStringLiteral("Giro: "), e.giroEmis);
    }
    // One of the two names is enough to print the line; the other label then stands without a
    // value.
    if (!doc_.branchName.isEmpty() || !doc_.terminalName.isEmpty())
      pair(QStringLiteral("SUCURSAL: ") + doc_.branchName, QStringLiteral("Caja: ") + doc_.terminalName);
    out_.feed(1);
  }

  void receptor() {
    line(doc_.receptorRazonSocial, TicketStyle::boldLeft());
    line(labeled(QStringLiteral("RUT:"), doc_.receptorRut));
    if (!doc_.giro.isEmpty()) wrapped(QStringLiteral("Giro:      "), doc_.giro);
    if (!doc_.direccion.isEmpty()) wrapped(QStringLiteral("Direccion: "), doc_.direccion);
    if (!doc_.comuna.isEmpty() || !doc_.ciudad.isEmpty())
      pair(labeled(QStringLiteral("Comuna:"), doc_.comuna), QStringLiteral("Ciudad: ") + doc_.ciudad);
    out_.feed(1);
    line(QStringLiteral("Fecha de Emision: ") + fmtDate(issuedAt_));
  }

  void referencias() {
    out_.feed(1);
    line(QStringLiteral("Documentos de Referencia"));
    out_.rule();
    for (const FacturaTicketReference& r : doc_.references) {
      // Falls back to the document type code when the reference has no type name.
      wrapped(QStringLiteral("TIPO DOCUMENTO: "), r.tipoNombre.isEmpty() ? r.tpoDocRef : r.tipoNombre);
      pair(QStringLiteral("FOLIO: ") + QString::number(r.folioRef), QStringLiteral("FECHA: ") + referenceDate(r.fchRef));
      if (!r.razonRef.isEmpty()) wrapped(QStringLiteral("RAZON: "), r.razonRef);
    }
    out_.rule();
  }

  void detalle() {
    // The references block already ends in a rule, so the opening rule is drawn here only when
    // that block was left out.
    if (doc_.references.isEmpty()) {
      out_.feed(1);
      out_.rule();
    }
    line(ticketItemHeader());
    out_.rule();
    for (const FacturaTicketLine& l : doc_.lines) {
      for (const QString& text : ticketItemLines(facturaItemLine(l))) line(text);
    }
    out_.rule();
  }

  void totales() {
    int64_t exempt = 0;
    int64_t taxed = 0;
    // Document type 34 counts every line as exempt, whatever its own flag says; in other types the
    // flag decides line by line.
    for (const FacturaTicketLine& l : doc_.lines) (doc_.dteCode == 34 || l.exento ? exempt : taxed) += l.montoPesos();
    // The split the signed factura states, by the same function.
    const DocumentTaxSplit split = doc_.mntBruto ? splitGrossPesos(taxed, exempt, 19) : splitNetPesos(taxed, exempt, 19);
    // The exempt and taxed rows appear only for amounts above zero. The total is always printed
    // and comes from the split itself, so it agrees with the net and tax shown above it.
    if (exempt > 0) amountRow(QStringLiteral("TOTAL EXENTO"), exempt);
    if (taxed > 0) {
      amountRow(QStringLiteral("TOTAL NETO"), split.neto);
      amountRow(QStringLiteral("IVA (19%)"), split.iva);
    }
    amountRow(QStringLiteral("TOTAL"), split.total(), true);
    out_.rule();
  }

  // Each blank line is sized to fill the paper: 8 + 40 for the name, 8 + 13 + 10 + 17 and 8 + 13 +
  // 12 + 15 for the other two, all 48 characters.
  void acuseRecibo() {
    out_.feed(2);
    line(QStringLiteral("Nombre: ") + QString(40, QLatin1Char('_')));
    line(QStringLiteral("R.U.T.: ") + QString(13, QLatin1Char('_')) + QStringLiteral("   Firma: ") + QString(17, QLatin1Char('_')));
    line(QStringLiteral("Fecha:  ") + QString(13, QLatin1Char('_')) + QStringLiteral("   Recinto: ") +
         QString(15, QLatin1Char('_')));
    out_.feed(1);
    small(kAcuseText);
  }

  EscPosGenerator& out_;
  const FacturaTicketInput& doc_;
  // Kept by value, so both copies print the same date.
  QDateTime issuedAt_;
};

}  // namespace

QString FacturaTicketInput::tipoDocumento() const {
  return dteCode == 34 ? QStringLiteral("FACTURA ELECTRONICA EXENTA") : QStringLiteral("FACTURA ELECTRONICA");
}

// The year is the first four characters of the resolution date, so the date must start with the
// year. Number 80 with "2014-08-22" gives "Res. 80 del 2014 - " before the verification text.
// Without a year only a number other than 0 is shown, and with neither the verification text
// stands alone.
QString FacturaTicketInput::resolucionLegend() const {
  const int64_t number = emitter ? emitter->nroResol : 0;
  const QString year = emitter && emitter->fchResol.size() >= 4 ? emitter->fchResol.left(4) : QString();
  if (!year.isEmpty()) return QStringLiteral("Res. %1 del %2 - ").arg(number).arg(year) + kVerifyText;
  if (number != 0) return QStringLiteral("Res. %1 - ").arg(number) + kVerifyText;
  return kVerifyText;
}

// Maps a factura line to the common item layout. A line without a unit has its quantity formatted
// as a weight.
TicketItemLine facturaItemLine(const FacturaTicketLine& line) {
  const QString quantity = line.unidadMedida.isEmpty()
                               ? formatWeightQty(line.cantidad)
                               : ticketQuantityText(formatSoldQty(line.unidadMedida, QString(), line.cantidad));
  // The price is rounded to whole pesos for display only: 1234.5 shows as 1235. The line amount
  // comes from the base amount less the discount, so 10000 with a discount of 1000 gives 9000,
  // whatever the rounding.
  return TicketItemLine{line.nombre,
                        line.codigo,
                        quantity,
                        static_cast<int64_t>(std::llround(line.precio)),
                        line.descuentoPesos,
                        line.baseMontoPesos - line.descuentoPesos};
}

QByteArray FacturaTicketBuilder::build(const FacturaTicketInput& input) const {
  EscPosGenerator out;
  // The clock is read once, before either copy is written. It is called even when the input has a
  // date, because value_or evaluates its argument first, so clock_ must be set in every case.
  FacturaLayout layout(out, input, input.issuedAt.value_or(clock_->now()));
  layout.document(false);
  // Both copies go into the same bytes, each with its own cut, so one print job delivers them as
  // two slips.
  if (input.stamped()) layout.document(true);
  return out.bytes();
}

}  // namespace morvia
