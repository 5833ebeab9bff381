#pragma once
// Sample inputs of the ticket layouts, shared by the tests, the preview shots and the
// benchmark.
#include "features/tickets/domain/boleta_ticket_builder.h"
#include "features/tickets/domain/cash_arqueo_ticket_builder.h"
#include "features/tickets/domain/factura_ticket_builder.h"

#include <QtCore/QByteArray>

#include <initializer_list>

namespace morvia::ticket_fixtures {

// Bytes written as numbers and characters: B({0x1B, 'a', '1'}).
inline QByteArray B(std::initializer_list<int> bytes) {
  QByteArray out;
  for (const int b : bytes) out += static_cast<char>(b);
  return out;
}

// 22 August 2024, 14:05 local time.
QDateTime issueTime();
db::SiiEmisorConfigData emitter();
db::LocalSaleItem saleItem(const QString& name, const QString& sku, int64_t quantity, int64_t unitCents,
                           int64_t lineCents);
// A 200 x 100 PNG with a black frame, standing in for the signer's timbre.
QByteArray timbrePng(int width = 200, int height = 100);

// A stamped boleta: three lines (one weighed, one discounted and exempt) paid with change.
BoletaTicketInput stampedBoleta();
// A stamped boleta of `lines` plain lines.
BoletaTicketInput boletaOfLines(int lines);
FacturaTicketInput stampedFactura();
CashArqueoTicketInput closedSession();

}  // namespace morvia::ticket_fixtures
