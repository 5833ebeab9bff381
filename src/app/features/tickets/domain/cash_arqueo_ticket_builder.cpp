/*
 * Turns one cash session into the ESC/POS bytes of its printed count, written top to bottom in a
 * single pass. build sends everything to a local EscPosGenerator, so the order of the calls is the
 * order on paper. The payment method and movement blocks disappear together with their rule when
 * their lists are empty. Expected cash, counted cash and difference are printed as the session
 * holds them and are not worked out again here.
 */
#include "features/tickets/domain/cash_arqueo_ticket_builder.h"

#include "core/utils/money.h"
#include "features/tickets/domain/ticket_rows.h"
#include "features/tickets/domain/escpos_generator.h"

#include <cstdlib>

namespace morvia {

QString CashArqueoTicketBuilder::fmt(const QDateTime& time) {
  return time.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Works on a copy, one character for one, so the length never changes: "Comisión" becomes
// "Comision". The table holds single precomposed letters, so an accent stored as a separate
// combining character is left as it is.
QString CashArqueoTicketBuilder::clean(const QString& text) {
  static const struct {
    const char16_t* from;
    char16_t to;
  } kFolds[] = {{u"áàä", u'a'}, {u"éèë", u'e'}, {u"íìï", u'i'}, {u"óòö", u'o'}, {u"úùü", u'u'}, {u"ñ", u'n'},
                {u"ÁÀÄ", u'A'}, {u"ÉÈË", u'E'}, {u"ÍÌÏ", u'I'}, {u"ÓÒÖ", u'O'}, {u"ÚÙÜ", u'U'}, {u"Ñ", u'N'}};
  QString out = text;
  for (QChar& c : out) {
    for (const auto& fold : kFolds) {
      // The length is passed because find searches a counted range; it returns null when the
      // letter is not in this group.
      if (std::char_traits<char16_t>::find(fold.from, std::char_traits<char16_t>::length(fold.from), c.unicode())) {
        c = QChar(fold.to);
        break;
      }
    }
  }
  return out;
}

QByteArray CashArqueoTicketBuilder::build(const CashArqueoTicketInput& input) const {
  EscPosGenerator out;
  const CashArqueoSession& session = input.session;
  const db::CashSessionTotals& totals = input.totals;

  if (input.emitter && !input.emitter->razonSocial.isEmpty())
    out.textLine(input.emitter->razonSocial, TicketStyle::centered(true));
  if (!input.storeName.isEmpty()) out.textLine(input.storeName, TicketStyle::centered());
  out.rule();
  out.textLine(QStringLiteral("ARQUEO DE CAJA"), {TicketAlign::center, true, std::nullopt, 2, 2});
  out.textLine(QStringLiteral("DOCUMENTO NO TRIBUTARIO"), TicketStyle::centered());
  out.rule();

  if (!input.terminalName.isEmpty()) out.textLine(QStringLiteral("Terminal: ") + input.terminalName);
  // Only the first eight characters of the id are shown, in capitals; a shorter id is printed
  // whole.
  out.textLine(QStringLiteral("Caja: ") + session.id.left(8).toUpper());
  out.textLine(QStringLiteral("Apertura: ") + fmt(session.openedAt));
  if (session.closedAt) out.textLine(QStringLiteral("Cierre:   ") + fmt(*session.closedAt));
  out.textLine(QStringLiteral("Abrio: ") + clean(session.cashierName));
  if (!session.closedByCashierName.isEmpty()) out.textLine(QStringLiteral("Cerro: ") + clean(session.closedByCashierName));

  out.rule();
  // The widths 7 and 5 fill the twelve parts of the grid, so the count ends near the right edge of
  // the paper.
  out.row({{QStringLiteral("Ventas"), 7, {}}, {QString::number(totals.saleCount), 5, {TicketAlign::right}}});
  ticketTotalRow(out, QStringLiteral("Total vendido"), totals.salesTotalCents);

  if (!totals.methods.isEmpty()) {
    out.rule();
    for (const db::CashMethodTotal& method : totals.methods) ticketTotalRow(out, clean(method.label), method.amountCents);
  }

  if (!input.movements.isEmpty()) {
    out.rule();
    out.textLine(QStringLiteral("MOVIMIENTOS DE EFECTIVO"), TicketStyle::boldLeft());
    for (const CashArqueoMovement& m : input.movements) {
      // Movement amounts are positive, so the direction shows only in the "+ " or "- " before the
      // label.
      ticketTotalRow(out, (m.putsCashIn ? QStringLiteral("+ ") : QStringLiteral("- ")) + clean(m.reasonLabel), m.amountCents);
      if (!m.notes.isEmpty()) out.textLine(QStringLiteral("   ") + clean(m.notes));
    }
  }

  out.rule();
  ticketTotalRow(out, QStringLiteral("Fondo inicial"), session.openingCashCents);
  ticketTotalRow(out, QStringLiteral("Ventas efectivo"), totals.cashEquivalentCents);
  if (totals.inCents > 0) ticketTotalRow(out, QStringLiteral("Ingresos"), totals.inCents);
  // The total of withdrawals is held as a positive number and negated for print: 5000 goes out as
  // -5000. A total of zero gets no row.
  if (totals.outCents > 0) ticketTotalRow(out, QStringLiteral("Retiros y gastos"), -totals.outCents);
  ticketTotalRow(out, QStringLiteral("EFECTIVO ESPERADO"), session.expectedCashCents.value_or(0), true);
  // A session without a count still prints this row, with 0; the status below tells it apart from
  // a drawer counted as empty.
  ticketTotalRow(out, QStringLiteral("EFECTIVO CONTADO"), session.countedCashCents.value_or(0), true);

  out.rule();
  const int64_t difference = session.differenceCents.value_or(0);
  QString status = QStringLiteral("SIN CONTEO");
  // The verdict depends on a count being present, not on its value: a counted 0 is still compared,
  // while no count keeps "SIN CONTEO".
  if (session.countedCashCents) {
    status = difference == 0  ? QStringLiteral("CUADRA")
             : difference > 0 ? QStringLiteral("SOBRANTE")
                              : QStringLiteral("FALTANTE");
  }
  // The word already carries the sign, so the amount is absolute: a difference of -1500 prints as
  // "FALTANTE" with 1500. A difference of zero leaves the amount blank.
  ticketEmphasisRow(out, status, difference == 0 ? QString() : formatCLP(std::llabs(difference)));

  out.rule();
  if (!session.openingNotes.isEmpty()) out.textLine(QStringLiteral("Nota apertura: ") + clean(session.openingNotes));
  if (!session.closingNotes.isEmpty()) out.textLine(QStringLiteral("Nota cierre: ") + clean(session.closingNotes));

  out.feed(2);
  out.textLine(QStringLiteral("_____________________"), TicketStyle::centered());
  out.textLine(QStringLiteral("Firma cajero"), TicketStyle::centered());
  out.feed(2);
  out.cut();
  return out.bytes();
}

}  // namespace morvia
