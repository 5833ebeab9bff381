#pragma once
// The two-line item block that the boleta and factura tickets share, with its header.
#include "database/tables/schema.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>

namespace morvia {

// One item as the tickets print it; amounts in whole pesos.
struct TicketItemLine {
  QString name;
  QString code;
  QString quantityText;
  int64_t unitPrice = 0;
  int64_t discount = 0;  // 0 when there is none
  int64_t lineTotal = 0;
  friend bool operator==(const TicketItemLine&, const TicketItemLine&) = default;
};

// "Codigo", "Cant.", "Unitario", "Desct", "Total" on 48 characters.
QString ticketItemHeader();

// The name in upper case (48 characters at most), then code, quantity, unit price,
// discount and total in fixed columns. Amounts are never cut, so a very large amount
// makes the second line longer than 48 characters.
QStringList ticketItemLines(const TicketItemLine& line);

// A quantity with its unit as the ticket prints it: the blank before a final "kg",
// "g", "ml" or "l" removed ("350 g" -> "350g").
QString ticketQuantityText(const QString& soldQuantity);

// A sale line: weighed lines show their weight with its unit, the others the count;
// cents become whole pesos by truncation.
TicketItemLine boletaItemLine(const db::LocalSaleItem& item);

}  // namespace morvia
