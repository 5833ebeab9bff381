/*
 * Turns an item into the fixed-width text of a ticket. A sale line first becomes a TicketItemLine,
 * with its quantity already text and its amounts in pesos, and ticketItemLines then lays that out
 * under the columns of ticketItemHeader.
 */
#include "features/tickets/domain/ticket_item_lines.h"

#include "core/utils/money.h"
#include "database/extensions/local_sale_item_x.h"
#include "features/tickets/domain/ticket_text.h"

#include <QtCore/QRegularExpression>

namespace morvia {

QString ticketItemHeader() {
  // The widths 14 + 7 + 9 + 8 + 10 make 48 and must match those in ticketItemLines, or the
  // headings drift from their columns.
  return QStringLiteral("Codigo").leftJustified(14) + QStringLiteral("Cant.").rightJustified(7) +
         QStringLiteral("Unitario").rightJustified(9) + QStringLiteral("Desct").rightJustified(8) +
         QStringLiteral("Total").rightJustified(10);
}

QStringList ticketItemLines(const TicketItemLine& line) {
  const QString first = fitText(toTicketText(line.name.toUpper()), 48);
  const QString discount = line.discount >= 1 ? QLatin1Char('-') + formatThousands(line.discount) : QString();
  // Code and quantity are cut one character short of their columns, which keeps a blank between
  // neighbours.
  const QString second = fitText(toTicketText(line.code), 13).leftJustified(14) +
                         fitText(toTicketText(line.quantityText), 6).rightJustified(7) +
                         formatThousands(line.unitPrice).rightJustified(9) + discount.rightJustified(8) +
                         formatThousands(line.lineTotal).rightJustified(10);
  return {first, second};
}

QString ticketQuantityText(const QString& soldQuantity) {
  static const QRegularExpression unitAtEnd(QStringLiteral(" (kg|g|ml|l)$"));
  QString text = soldQuantity;
  const QRegularExpressionMatch m = unitAtEnd.match(text);
  // The match starts at the blank, so removing one character there leaves the unit in place.
  if (m.hasMatch()) text.remove(m.capturedStart(), 1);
  return text;
}

TicketItemLine boletaItemLine(const db::LocalSaleItem& item) {
  QString quantity;
  // A weight that is absent or zero falls back to the count.
  if (item.weightQty && *item.weightQty > 0) {
    quantity = ticketQuantityText(formatSoldQty(item.weightUnit.value_or(QStringLiteral("kg")),
                                                item.saleUnit.value_or(QString()), *item.weightQty));
  } else {
    quantity = QString::number(item.quantity);
  }
  return TicketItemLine{db::itemName(item),
                        item.productSku,
                        quantity,
                        centsToPesos(item.unitPriceCents),
                        centsToPesos(item.manualDiscountCents + item.promoDiscountCents),
                        centsToPesos(item.lineTotalCents)};
}

}  // namespace morvia
