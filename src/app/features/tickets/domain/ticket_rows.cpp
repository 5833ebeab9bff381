/*
 * Appends shared rows to the generator that the caller passes in, so they print in the order of
 * the calls. The column widths in a row add up to 12, and changing one means changing its
 * neighbour.
 */
#include "features/tickets/domain/ticket_rows.h"

#include "core/utils/money.h"
#include "features/tickets/domain/escpos_generator.h"
#include "features/tickets/domain/ticket_images.h"

namespace morvia {

void ticketTotalRow(EscPosGenerator& out, const QString& label, int64_t cents, bool bold) {
  out.row({{label, 7, {TicketAlign::left, bold}}, {formatCLP(cents), 5, {TicketAlign::right, bold}}});
}

void ticketEmphasisRow(EscPosGenerator& out, const QString& label, const QString& value) {
  out.row({{label, 6, {TicketAlign::left, true, std::nullopt, 1, 2}}, {value, 6, {TicketAlign::right, true, std::nullopt, 1, 2}}});
}

void ticketInternalCodeBlock(EscPosGenerator& out, int64_t internalCode) {
  out.feed(2);
  out.rule();
  out.textLine(QStringLiteral("CODIGO CONTROL INTERNO"), TicketStyle::centered(true));
  // The image comes from renderCode128, whose text drawing needs a running QGuiApplication.
  out.image(renderCode128(QString::number(internalCode)));
  out.rule();
}

}  // namespace morvia
