// What the checkout shows beside a boleta is what the boleta states: carts whose tax,
// split in cents, leaves fractions of a peso are written by the cart's own writer,
// signed by the real signer, and the signed MntNeto, MntExe, IVA and MntTotal are read
// against the checkout's figures and the totals stored with the sale. Carts whose
// prices and discounts carry cents are followed from the screen through the payments,
// the signed document, the ticket and the upload to the drawer's count.
#include "dte_fixture.h"

#include "core/utils/money.h"
#include "database/app_database.h"
#include "database/daos/local_sales_dao.h"
#include "database/database_providers.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/factura_emission_service_impl.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/data/sale_grpc_datasource.h"
#include "features/pos/domain/checkout/checkout_notifier.h"
#include "features/pos/domain/pos_state.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/tickets/domain/ticket_item_lines.h"
#include "proto/invoice.pb.h"
#include "proto/sale.pb.h"

#include <QtCore/QRegularExpression>

namespace morvia::test {
namespace {

qint64 signedAmount(const QString& xml, const char* name) {
  const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)));
  const auto m = re.match(xml);
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// Every figure of `name` in the document, in order.
QList<qint64> signedAmounts(const QString& xml, const char* name) {
  const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)));
  QList<qint64> out;
  for (auto it = re.globalMatch(xml); it.hasNext();) out << it.next().captured(1).toLongLong();
  return out;
}

struct CartLine {
  int64_t pricePesos;
  int64_t quantity = 1;
  std::optional<double> weight = std::nullopt;
  int64_t discountPesos = 0;
  bool exempt = false;
  // Cents on top of the price and of the promotion's discount: a server's price of
  // $890,50, a percentage taken of such a price.
  int64_t priceCents = 0;
  int64_t discountCents = 0;
};

CartItemEntity cartItem(const CartLine& l, int index) {
  ProductEntity p;
  p.id = QStringLiteral("p-%1").arg(index);
  p.name = QStringLiteral("Producto %1").arg(index + 1);
  p.sku = QStringLiteral("SKU-%1").arg(index);
  p.unitPriceCents = l.pricePesos * 100 + l.priceCents;
  p.isTaxExempt = l.exempt;
  if (l.weight) {
    p.saleType = QStringLiteral("weight");
    p.priceUnit = QStringLiteral("kg");
  }
  CartItemEntity item;
  item.product = p;
  item.quantity = l.quantity;
  item.weightQty = l.weight;
  item.promoDiscountCents = l.discountPesos * 100 + l.discountCents;
  return item;
}

// Writes `cart` as sale `saleId` with the cart's own writer.
void saveCart(ActiveSaleLocalDatasource& sales, const QString& saleId, const PosState& cart, const QString& device) {
  CartWrite write;
  write.saleId = saleId;
  write.create = NewSale{device, std::nullopt, QStringLiteral("store-1")};
  for (int i = 0; i < cart.items.size(); ++i) write.upserts.append({saleId + QString::number(i), cart.items[i]});
  write.items = cart.items;
  ASSERT_FALSE(settle(sales.saveCart(write)).failure);
}

using DocumentTotalsTest = SigningTerminalFixture;

TEST_F(DocumentTotalsTest, TheCheckoutStatesTheSplitTheSignedBoletaStates) {
  addLease(QStringLiteral("b39"), 39, 1, 100);
  struct Case {
    const char* name;
    QList<CartLine> lines;
    const char* neto;  // as the checkout shows them
    const char* iva;
  };
  // A split in cents read with the pesos cut off showed each of these a peso off
  // ("Neto $7.521 · IVA $1.429" for the first).
  const QList<Case> cases{
      {"one line of 8951", {{8951}}, "$7.522", "$1.429"},
      {"three of 1333 less 250", {{1333, 3, std::nullopt, 250}}, "$3.150", "$599"},
      {"weighed 0,375 kg at 1990", {{1990, 1, 0.375}}, "$627", "$119"},
      {"two cheap lines", {{9}, {4, 2}}, "$14", "$3"},
      {"an exempt book beside a taxed line",
       {{4990, 1, std::nullopt, 0, true}, {2345, 2, std::nullopt, 99}}, "$3.858", "$733"},
  };
  ActiveSaleLocalDatasource sales(scope.read(db::appDatabaseProvider));
  auto boletas = std::make_shared<BoletaEmissionServiceImpl>(context());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosState cart;
    for (int i = 0; i < c.lines.size(); ++i) cart.items << cartItem(c.lines[i], i);
    const QString saleId = QStringLiteral("sale-%1").arg(++n);
    saveCart(sales, saleId, cart, kDevice);
    const auto issued = settle(boletas->emitForSale(saleId));
    ASSERT_TRUE(issued.value && issued.value->issued) << (issued.value ? issued.value->message.toStdString() : "");
    const QString xml = queryOne(QStringLiteral("SELECT dte_xml FROM sii_dte_local WHERE sale_local_id = '%1'").arg(saleId));

    // The checkout's figures, as its total plate writes them.
    const SaleTaxBreakdown tax = cart.taxBreakdown();
    EXPECT_EQ(formatCLP(tax.netoCents), formatCLPFromPesos(signedAmount(xml, "MntNeto")));
    EXPECT_EQ(formatCLP(tax.ivaCents), formatCLPFromPesos(signedAmount(xml, "IVA")));
    EXPECT_EQ(formatCLP(tax.exentoCents), formatCLPFromPesos(signedAmount(xml, "MntExe")));
    EXPECT_EQ(formatCLP(cart.totalCents()), formatCLPFromPesos(signedAmount(xml, "MntTotal")));
    EXPECT_EQ(formatCLP(tax.netoCents), QString::fromLatin1(c.neto));
    EXPECT_EQ(formatCLP(tax.ivaCents), QString::fromLatin1(c.iva));
    // The totals stored with the sale are the same split.
    EXPECT_EQ(number(QStringLiteral("SELECT tax_cents FROM local_sales WHERE id = '%1'").arg(saleId)),
              signedAmount(xml, "IVA") * 100);
    EXPECT_EQ(number(QStringLiteral("SELECT total_net_cents FROM local_sales WHERE id = '%1'").arg(saleId)),
              signedAmount(xml, "MntNeto") * 100);
  }
}

// One figure for every amount once prices and discounts carry cents: the cart's total
// as the screen shows it is what the cash field is filled with, what "Exacto" offers,
// what the payments add up to, each line and total of the signed boleta (and its
// timbre), each line of the ticket, the upload's total and its parts, and what the
// drawer expects: counting exactly what was collected leaves no difference.
TEST_F(DocumentTotalsTest, ASaleWithCentsIsOneFigureFromItsLinesToTheDrawer) {
  addLease(QStringLiteral("b39"), 39, 1, 100);
  auto database = scope.read(db::appDatabaseProvider);
  exec(QStringLiteral("INSERT OR REPLACE INTO payment_kinds (code, label, is_cash_equivalent) VALUES ('cash', 'Efectivo', 1), "
                      "('card_debit', 'Débito', 0)"));
  exec(QStringLiteral("INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opening_cash_cents, opened_at) "
                      "VALUES ('shift-1', 'store-1', '%1', 'u-1', 2000000, 1797498000)")
           .arg(kDevice));
  struct Case {
    const char* name;
    QList<CartLine> lines;
    const char* total;       // as the screen shows it
    int64_t cardPesos = 0;   // paid by card first, the rest in cash
    int64_t tenderedPesos = 0;  // cash handed over; 0 for the exact amount
  };
  const QList<Case> cases{
      {"a server price of $890,50", {{890, 1, std::nullopt, 0, false, 50}}, "$890"},
      {"10 % off $450,50", {{450, 1, std::nullopt, 45, false, 50, 5}}, "$405", 0, 1000},
      {"15 % off $990", {{990, 1, std::nullopt, 148, false, 0, 50}}, "$842"},
      {"three at $890,50", {{890, 3, std::nullopt, 0, false, 50}}, "$2.670"},
      {"0,137 kg at $8.990 less 10 %", {{8990, 1, 0.137, 123, false, 0, 10}}, "$1.108"},
      {"card and cash with change",
       {{890, 1, std::nullopt, 0, false, 50}, {450, 2, std::nullopt, 45, false, 50, 5}},
       "$1.745", 500, 2000},
  };
  ActiveSaleLocalDatasource sales(database);
  auto boletas = std::make_shared<BoletaEmissionServiceImpl>(context());
  const PaymentKindEntity card{.code = QStringLiteral("card_debit"), .label = QStringLiteral("Débito"),
                               .allowsPartial = true};
  const PaymentKindEntity cash{.code = QStringLiteral("cash"), .label = QStringLiteral("Efectivo"),
                               .requiresChange = true, .allowsPartial = true, .isCashEquivalent = true};
  int64_t cashCollected = 0;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PosState cart;
    for (int i = 0; i < c.lines.size(); ++i) cart.items << cartItem(c.lines[i], i);
    const int64_t total = cart.totalCents();
    EXPECT_EQ(formatCLP(total), QString::fromLatin1(c.total));
    const int64_t shownPesos = centsToPesos(total);
    EXPECT_EQ(total, shownPesos * 100) << "a total with cents is shown one way and charged another";

    // The payments as the checkout accepts them: the cash field holds the remaining
    // pesos, or what the customer handed over.
    CheckoutNotifier checkout;
    if (c.cardPesos > 0) {
      checkout.selectKind(card);
      ASSERT_FALSE(checkout.addLine(c.cardPesos * 100, total));
    }
    const int64_t remainingPesos = centsToPesos(total - checkout.state().appliedCents());
    checkout.selectKind(cash);
    ASSERT_FALSE(checkout.addLine((c.tenderedPesos > 0 ? c.tenderedPesos : remainingPesos) * 100, total));
    ASSERT_TRUE(checkout.state().isComplete(total));
    const auto payments = checkout.state().payments();
    for (const auto& p : payments) {
      if (p.method != cash.code) continue;
      cashCollected += p.amountCents;
      if (c.tenderedPesos > 0) {
        EXPECT_EQ(p.changeCents, c.tenderedPesos * 100 - remainingPesos * 100);
      }
    }

    const QString saleId = QStringLiteral("cents-%1").arg(++n);
    saveCart(sales, saleId, cart, kDevice);
    SaleClosing closing;
    closing.saleId = saleId;
    closing.cashSessionId = QStringLiteral("shift-1");
    closing.payments = payments;
    closing.items = cart.items;
    closing.pendingBoleta = true;
    ASSERT_FALSE(settle(sales.closeSale(closing)).failure);
    const auto issued = settle(boletas->emitForSale(saleId));
    ASSERT_TRUE(issued.value && issued.value->issued) << (issued.value ? issued.value->message.toStdString() : "");
    const QString xml = queryOne(QStringLiteral("SELECT dte_xml FROM sii_dte_local WHERE sale_local_id = '%1'").arg(saleId));

    // The signed document: its total, its timbre, its split and each of its lines.
    EXPECT_EQ(signedAmount(xml, "MntTotal"), shownPesos);
    EXPECT_EQ(signedAmount(xml, "MNT"), shownPesos);
    const SaleTaxBreakdown tax = cart.taxBreakdown();
    EXPECT_EQ(signedAmount(xml, "MntNeto") * 100, tax.netoCents);
    EXPECT_EQ(signedAmount(xml, "IVA") * 100, tax.ivaCents);
    const auto stored = settle(database->read([saleId](db::SqliteConnection& conn) {
      return db::LocalSaleWithItems{db::LocalSalesDao::getById(conn, saleId).value_or(db::LocalSale{}),
                                    db::LocalSalesDao::getItemsForSale(conn, saleId)};
    }));
    ASSERT_TRUE(stored.value);
    const db::LocalSaleWithItems& row = *stored.value;
    const QList<qint64> montos = signedAmounts(xml, "MontoItem");
    ASSERT_EQ(montos.size(), row.items.size());
    int64_t ticketSum = 0;
    for (int i = 0; i < row.items.size(); ++i) {
      EXPECT_EQ(row.items[i].lineTotalCents, montos[i] * 100);
      EXPECT_EQ(row.items[i].lineTotalCents, cart.items[i].subtotalCents());
      const TicketItemLine line = boletaItemLine(row.items[i]);
      EXPECT_EQ(line.lineTotal, montos[i]);
      ticketSum += line.lineTotal;
    }
    EXPECT_EQ(ticketSum, shownPesos);

    // The upload: its total, and its parts adding up to it.
    EXPECT_EQ(row.sale.totalCents, total);
    SaleUpload upload;
    upload.localId = saleId;
    upload.totalCents = row.sale.totalCents;
    upload.totalNetCents = row.sale.totalNetCents;
    upload.totalExemptCents = row.sale.totalExemptCents;
    upload.taxCents = row.sale.taxCents;
    const sale::CreateSaleRequest request = createSaleRequest(upload);
    EXPECT_EQ(request.total_cents(), shownPesos * 100);
    EXPECT_EQ(request.total_net_cents() + request.tax_cents() + request.total_exempt_cents(), request.total_cents());
  }

  // The drawer expects the opening float and the cash the sales took, to the peso.
  CashSessionActions drawer(database);
  const auto closed = settle(drawer.close(2000000 + cashCollected, QString(), QStringLiteral("shift-1")));
  ASSERT_TRUE(closed.value) << (closed.failure ? closed.failure->message().toStdString() : "");
  EXPECT_EQ(closed.value->arqueo.expectedCashCents(), 2000000 + cashCollected);
  EXPECT_EQ(closed.value->session.differenceCents.value_or(-1), 0);
  EXPECT_EQ(closed.value->arqueo.saleCount, cases.size());
  EXPECT_EQ(closed.value->arqueo.salesTotalCents % 100, 0);
}

// A factura with an exempt line beside lines whose prices carry cents states, line by
// line and in its totals, what the screen showed.
TEST_F(DocumentTotalsTest, AFacturaWithAnExemptLineStatesTheScreensFigures) {
  server.reply("/invoice.InvoiceService/CreateInvoice", invoice::CreateInvoiceResponse());
  addLease(QStringLiteral("f33"), 33, 1, 50);
  PosState cart;
  cart.items << cartItem({12990, 1, std::nullopt, 0, true, 75}, 0)          // an exempt book at $12.990,75
             << cartItem({890, 2, std::nullopt, 89, false, 50, 5}, 1)       // 2 x $890,50 less 10 %
             << cartItem({1990, 1, 0.25, 0, false, 99}, 2);                 // 0,25 kg at $1.990,99
  const SaleTaxBreakdown tax = cart.taxBreakdown();
  EXPECT_EQ(cart.totalCents() % 100, 0);

  FacturaDraft draft;
  draft.tipoDte = 33;
  draft.rut = QStringLiteral("11111111-1");
  draft.razonSocial = QStringLiteral("Cliente Ltda.");
  draft.giro = QStringLiteral("Comercio");
  draft.direccion = QStringLiteral("Calle 2");
  draft.comuna = QStringLiteral("Providencia");
  draft.ciudad = QStringLiteral("Santiago");
  draft.detalle = PosNotifier::buildFacturaDetalle(cart.items);
  draft.mntBruto = true;
  auto facturas = std::make_shared<FacturaEmissionServiceImpl>(context());
  const auto out = settle(facturas->emit(draft, QStringLiteral("sale-f"), false));
  ASSERT_TRUE(out.value && out.value->success) << (out.value ? out.value->message.toStdString() : "");
  const QString xml = *out.value->dteXml;
  EXPECT_EQ(signedAmount(xml, "MntTotal") * 100, cart.totalCents());
  EXPECT_EQ(signedAmount(xml, "MntNeto") * 100, tax.netoCents);
  EXPECT_EQ(signedAmount(xml, "MntExe") * 100, tax.exentoCents);
  EXPECT_EQ(signedAmount(xml, "IVA") * 100, tax.ivaCents);
  const QList<qint64> montos = signedAmounts(xml, "MontoItem");
  ASSERT_EQ(montos.size(), cart.items.size());
  for (int i = 0; i < cart.items.size(); ++i) EXPECT_EQ(montos[i] * 100, cart.items[i].subtotalCents()) << i;
}

}  // namespace
}  // namespace morvia::test
