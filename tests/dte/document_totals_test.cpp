// What the checkout shows beside a boleta is what the boleta states: carts whose tax,
// split in cents, leaves fractions of a peso are written by the cart's own writer,
// signed by the real signer, and the signed MntNeto, MntExe, IVA and MntTotal are read
// against the checkout's figures and the totals stored with the sale.
#include "dte_fixture.h"

#include "core/utils/money.h"
#include "database/database_providers.h"
#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/domain/pos_state.h"

#include <QtCore/QRegularExpression>

namespace morvia::test {
namespace {

qint64 signedAmount(const QString& xml, const char* name) {
  const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)));
  const auto m = re.match(xml);
  return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

struct CartLine {
  int64_t pricePesos;
  int64_t quantity = 1;
  std::optional<double> weight = std::nullopt;
  int64_t discountPesos = 0;
  bool exempt = false;
};

CartItemEntity cartItem(const CartLine& l, int index) {
  ProductEntity p;
  p.id = QStringLiteral("p-%1").arg(index);
  p.name = QStringLiteral("Producto %1").arg(index + 1);
  p.sku = QStringLiteral("SKU-%1").arg(index);
  p.unitPriceCents = l.pricePesos * 100;
  p.isTaxExempt = l.exempt;
  if (l.weight) {
    p.saleType = QStringLiteral("weight");
    p.priceUnit = QStringLiteral("kg");
  }
  CartItemEntity item;
  item.product = p;
  item.quantity = l.quantity;
  item.weightQty = l.weight;
  item.promoDiscountCents = l.discountPesos * 100;
  return item;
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
    CartWrite write;
    write.saleId = saleId;
    write.create = NewSale{kDevice, std::nullopt, QStringLiteral("store-1")};
    for (int i = 0; i < cart.items.size(); ++i) write.upserts.append({saleId + QString::number(i), cart.items[i]});
    write.items = cart.items;
    ASSERT_FALSE(settle(sales.saveCart(write)).failure);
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

}  // namespace
}  // namespace morvia::test
