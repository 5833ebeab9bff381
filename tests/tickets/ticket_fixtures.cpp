/*
 * Builds the inputs that the ticket builders take, with fixed values so that the printed text can
 * be compared word for word. Small builders for the emitter, a sale line and the timbre image feed
 * the larger ones, which put together a whole boleta, factura or cash session. The amounts are
 * entered by hand and have to agree with each other: lines with totals, payment with change,
 * movements with expected cash. A changed number here moves expected rows in the layout tests.
 */
#include "ticket_fixtures.h"

#include "features/tickets/domain/ticket_images.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>

namespace morvia::ticket_fixtures {

QDateTime issueTime() { return QDateTime(QDate(2024, 8, 22), QTime(14, 5)); }

db::SiiEmisorConfigData emitter() {
  db::SiiEmisorConfigData e;
  e.orgId = QStringLiteral("org-1");
  e.rutEmisor = QStringLiteral("76.123.456-7");
  e.razonSocial = QStringLiteral("Almacén Don Pepe SpA");
  e.giroEmis = QStringLiteral("Venta al por menor de alimentos");
  e.dirOrigen = QStringLiteral("Av. Irarrázaval 1234");
  e.cmnaOrigen = QStringLiteral("Ñuñoa");
  e.ciudadOrigen = QStringLiteral("Santiago");
  e.cdgSiiSucur = QStringLiteral("81234567");
  e.taxRatePct = 19;
  e.nroResol = 80;
  e.fchResol = QStringLiteral("2014-08-22");
  return e;
}

// The sku doubles as line id and product id, so two lines with the same sku also share their id.
// The line total is stored as given, not worked out from quantity and price, which lets callers
// describe weighed and discounted lines.
db::LocalSaleItem saleItem(const QString& name, const QString& sku, int64_t quantity, int64_t unitCents,
                           int64_t lineCents) {
  db::LocalSaleItem item;
  item.id = sku;
  item.saleId = QStringLiteral("sale-1");
  item.productId = sku;
  item.productName = name;
  item.productSku = sku;
  item.unitPriceCents = unitCents;
  item.quantity = quantity;
  item.lineTotalCents = lineCents;
  item.createdAt = issueTime();
  return item;
}

QByteArray timbrePng(int width, int height) {
  QImage image(width, height, QImage::Format_Grayscale8);
  image.fill(255);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      // The 4-pixel frame makes the image's edges findable: at 200 x 100 the pattern alone would
      // leave the last pixel white, since (199 / 6 + 99 / 6) % 3 is 1.
      const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
      // Integer division groups pixels into 6 x 6 cells, and one diagonal of cells in three is
      // black.
      const bool module = (x / 6 + y / 6) % 3 == 0;
      if (frame || module) image.setPixel(x, y, qRgb(0, 0, 0));
    }
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// The three line totals, 238000 + 420000 + 600000 cents, make the total of 1258000, and 1500000
// paid less that total leaves the change of 242000.
BoletaTicketInput stampedBoleta() {
  BoletaTicketInput in;
  in.emitter = emitter();
  in.folio = 1234;
  in.internalCode = 4821937465019283;
  in.timbre = timbreImageFromPng(timbrePng());
  in.issuedAt = issueTime();
  in.items.append(saleItem(QStringLiteral("Leche entera 1 L"), QStringLiteral("LE-001"), 2, 119000, 238000));
  // A weighed line has quantity 1 and a price per kilo: 0.35 x 1200000 = 420000.
  db::LocalSaleItem cheese = saleItem(QStringLiteral("Queso gauda"), QStringLiteral("QG-01"), 1, 1200000, 420000);
  cheese.weightQty = 0.35;
  cheese.weightUnit = QStringLiteral("kg");
  in.items.append(cheese);
  // The total is already net of both discounts: 3 x 250000 - 100000 - 50000 = 600000.
  db::LocalSaleItem bread = saleItem(QStringLiteral("Pan amasado"), QStringLiteral("PA-002"), 3, 250000, 600000);
  bread.manualDiscountCents = 100000;
  bread.promoDiscountCents = 50000;
  bread.isTaxExempt = true;
  in.items.append(bread);
  in.totalCents = 1258000;
  in.changeCents = 242000;
  in.paidCents = 1500000;
  return in;
}

// Folio, timbre and emitter stay, so the ticket still counts as stamped. Quantities cycle through
// 1, 2 and 3: the fifth line (i = 4) is SKU-0005, 2 units at 103000 cents, 206000 in all. Zero
// lines give an empty ticket with total 0.
BoletaTicketInput boletaOfLines(int lines) {
  BoletaTicketInput in = stampedBoleta();
  in.items.clear();
  in.totalCents = 0;
  for (int i = 0; i < lines; ++i) {
    const int64_t unit = 99000 + 1000 * i;
    in.items.append(saleItem(QStringLiteral("Producto de prueba número %1").arg(i + 1),
                             QStringLiteral("SKU-%1").arg(i + 1, 4, 10, QLatin1Char('0')), 1 + i % 3, unit,
                             unit * (1 + i % 3)));
    in.totalCents += unit * (1 + i % 3);
  }
  in.changeCents = 0;
  in.paidCents = 0;
  return in;
}

// Amounts here are whole pesos, unlike the boleta's cents. A line carries its amount before the
// discount, so coffee is 1.25 x 16000 = 20000 less 2000, and the document adds up to 11900 + 18000
// = 29900.
FacturaTicketInput stampedFactura() {
  FacturaTicketInput in;
  in.dteCode = 33;
  in.emitter = emitter();
  in.receptorRut = QStringLiteral("77.654.321-K");
  in.receptorRazonSocial = QStringLiteral("Comercial Los Andes Ltda.");
  in.giro = QStringLiteral("Distribución de abarrotes");
  in.direccion = QStringLiteral("Camino a Melipilla 10500, Bodega 4");
  in.comuna = QStringLiteral("Maipú");
  in.ciudad = QStringLiteral("Santiago");
  in.branchName = QStringLiteral("Casa Matriz");
  in.terminalName = QStringLiteral("Caja 1");
  in.folio = 123;
  in.timbre = timbreImageFromPng(timbrePng());
  in.issuedAt = issueTime();
  in.internalCode = 1029384756102938;
  FacturaTicketLine rice{QStringLiteral("Arroz grado 1 5 kg"), QStringLiteral("AR-5"), 2, {}, 5950, 11900, 0, false};
  FacturaTicketLine coffee{QStringLiteral("Café en grano"), QStringLiteral("CG-1"), 1.25, QStringLiteral("kg"), 16000,
                           20000, 2000, false};
  in.lines = {rice, coffee};
  in.references = {FacturaTicketReference{QStringLiteral("801"), QStringLiteral("Orden de Compra"), 4567,
                                          QStringLiteral("2024-08-20"), QStringLiteral("Pedido semanal")}};
  return in;
}

CashArqueoTicketInput closedSession() {
  CashArqueoTicketInput in;
  in.emitter = emitter();
  in.storeName = QStringLiteral("Sucursal Centro");
  in.terminalName = QStringLiteral("Caja 1");
  CashArqueoSession& s = in.session;
  s.id = QStringLiteral("a1b2c3d4-0000-4000-8000-000000000001");
  s.cashierName = QStringLiteral("Ñuñoa Pérez");
  s.openingCashCents = 5000000;
  s.openedAt = QDateTime(QDate(2024, 8, 22), QTime(8, 30));
  s.closedAt = QDateTime(QDate(2024, 8, 22), QTime(20, 15));
  s.closedByCashierName = QStringLiteral("João Díaz");
  // Opening cash plus cash sales plus money in less money out: 5000000 + 9500000 + 1000000 -
  // 3000000. The count is 500000 above it, which is the difference below.
  s.expectedCashCents = 12500000;
  s.countedCashCents = 13000000;
  s.differenceCents = 500000;
  s.openingNotes = QStringLiteral("Sin novedad");
  s.closingNotes = QStringLiteral("Billete de $10.000 dañado");
  in.totals.saleCount = 42;
  in.totals.salesTotalCents = 25800000;
  in.totals.cashEquivalentCents = 9500000;
  in.totals.inCents = 1000000;
  in.totals.outCents = 3000000;
  in.totals.methods = {{QStringLiteral("cash"), QStringLiteral("Efectivo"), 9500000, true},
                       {QStringLiteral("debit"), QStringLiteral("Débito"), 16300000, false}};
  in.movements = {{false, QStringLiteral("Retiro"), 2000000, QStringLiteral("Depósito en el banco")},
                  {false, QStringLiteral("Gasto"), 1000000, QString()},
                  {true, QStringLiteral("Depósito"), 1000000, QString()}};
  return in;
}

}  // namespace morvia::ticket_fixtures
