/*
 * Turns a closed sale into printer bytes by appending to one generator from top to bottom, so the
 * order of the calls is the order on paper. One flag, worked out first, decides both the heading
 * and whether the timbre block is printed near the end. The tax rows are derived from the items,
 * the total and the emitter's rate.
 */
#include "features/tickets/domain/boleta_ticket_builder.h"

#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "features/tickets/domain/escpos_generator.h"
#include "features/tickets/domain/ticket_images.h"
#include "features/tickets/domain/ticket_item_lines.h"
#include "features/tickets/domain/ticket_rows.h"

namespace morvia {

namespace {

const QString kVerifyAddress = QStringLiteral("www.sii.cl");

// Converts to the terminal's time zone first: 18:30 UTC prints as 15:30 where the offset is -3
// hours.
QString ticketDateTime(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm")); }

void emitterBlock(EscPosGenerator& out, const db::SiiEmisorConfigData& emitter) {
  if (!emitter.razonSocial.isEmpty()) out.textLine(emitter.razonSocial, {TicketAlign::center, true, std::nullopt, 2, 2});
  if (!emitter.rutEmisor.isEmpty()) out.textLine(QStringLiteral("R.U.T.: ") + emitter.rutEmisor, TicketStyle::centered());
  if (!emitter.giroEmis.isEmpty()) out.textLine(emitter.giroEmis, TicketStyle::centered());
  // The commune is printed only behind a street address; without dirOrigen the whole line is left
  // out.
  if (!emitter.dirOrigen.isEmpty()) {
    QString address = emitter.dirOrigen;
    if (!emitter.cmnaOrigen.isEmpty()) address += QStringLiteral(", ") + emitter.cmnaOrigen;
    out.textLine(address, TicketStyle::centered());
  }
}

}  // namespace

QByteArray BoletaTicketBuilder::build(const BoletaTicketInput& input) const {
  EscPosGenerator out;
  // A folio whose timbre is absent or a null image does not count as stamped: that sale prints as
  // manual or non-fiscal, without its folio. When stamped holds, it wins over the manual flag.
  const bool stamped = input.folio.has_value() && input.timbre.has_value() && !input.timbre->isNull();

  if (input.emitter) emitterBlock(out, *input.emitter);
  out.rule();

  if (stamped) {
    out.textLine(QStringLiteral("BOLETA ELECTRONICA"), TicketStyle::centered(true));
    out.textLine(QStringLiteral("Folio: ") + QString::number(*input.folio), TicketStyle::centered(true));
  } else if (input.manual) {
    out.textLine(QStringLiteral("BOLETA MANUAL"), TicketStyle::centered(true));
    out.textLine(QStringLiteral("NO VALIDA ANTE EL SII"), TicketStyle::centered());
  } else {
    out.textLine(QStringLiteral("COMPROBANTE NO FISCAL"), TicketStyle::centered(true));
    out.textLine(QStringLiteral("SIN VALOR TRIBUTARIO"), TicketStyle::centered());
  }
  // The clock is asked even when issuedAt is given, since value_or evaluates its argument first,
  // so clock_ must not be null.
  out.textLine(QStringLiteral("Fecha: ") + ticketDateTime(input.issuedAt.value_or(clock_->now())), TicketStyle::centered());

  out.rule();
  out.textLine(ticketItemHeader());
  out.rule();
  for (const db::LocalSaleItem& item : input.items) {
    for (const QString& line : ticketItemLines(boletaItemLine(item))) out.textLine(line);
  }
  out.rule();

  // The taxed part is what remains of the total: with a total of 16900 and one exempt line of
  // 5000, the split receives 11900 and 5000. A discount taken only from the total therefore lowers
  // the taxed part.
  int64_t exempt = 0;
  for (const db::LocalSaleItem& item : input.items) {
    if (item.isTaxExempt) exempt += item.lineTotalCents;
  }
  const double rate = input.emitter ? input.emitter->taxRatePct : 19.0;
  const DocumentTaxSplit split = documentTaxSplit(input.totalCents - exempt, exempt, rate);
  const auto cents = [](int64_t pesos) { return saturatingMultiply(pesos, 100); };
  if (exempt > 0) ticketTotalRow(out, QStringLiteral("EXENTO"), cents(split.exento));
  ticketTotalRow(out, QStringLiteral("NETO"), cents(split.neto));
  ticketTotalRow(out, QStringLiteral("IVA ") + formatWeightQty(rate) + QLatin1Char('%'), cents(split.iva));
  ticketEmphasisRow(out, QStringLiteral("TOTAL"), formatCLP(input.totalCents));

  if (input.changeCents > 0) {
    out.rule();
    ticketTotalRow(out, QStringLiteral("PAGA CON"), input.paidCents);
    ticketEmphasisRow(out, QStringLiteral("VUELTO"), formatCLP(input.changeCents));
  }

  if (stamped) {
    out.feed(1);
    out.image(*input.timbre);
    out.textLine(QStringLiteral("Timbre Electronico SII"), TicketStyle::centered());
    out.textLine(QStringLiteral("Verifique en ") + kVerifyAddress, TicketStyle::centered());
    // Printed on stamped tickets only; the other two kinds leave the code out even when it is
    // given.
    if (input.internalCode) ticketInternalCodeBlock(out, *input.internalCode);
  }

  // Feeds paper before cutting, because the cutter sits beyond the print head and would otherwise
  // cut through the last lines.
  out.feed(2);
  out.cut();
  return out.bytes();
}

}  // namespace morvia
