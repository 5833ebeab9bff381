// The boleta, factura and cash count tickets, read back through the interpreter: the
// text a cashier sees is the text the printer gets.
#include "features/tickets/domain/boleta_ticket_builder.h"
#include "features/tickets/domain/cash_arqueo_ticket_builder.h"
#include "features/tickets/domain/escpos_interpreter.h"
#include "features/tickets/domain/factura_ticket_builder.h"
#include "features/tickets/domain/ticket_item_lines.h"
#include "ticket_fixtures.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

using namespace ticket_fixtures;

// 48 columns fill the 576-dot paper at 12 dots a character. It has to stay above kSampleItems,
// whose initialiser reads it through lines(): globals of one file are initialised in the order
// they are defined.
const QString kRule(48, QLatin1Char('-'));

// Joins the expected rows the way plainText() returns them, with no line break at the end. The
// word RULE is replaced by the dashed rule, so a row that really reads RULE can't be expressed
// here.
QString lines(std::initializer_list<QString> parts) {
  QStringList list;
  for (const QString& p : parts) list.append(p == QStringLiteral("RULE") ? kRule : p);
  return list.join(QLatin1Char('\n'));
}

// The item block of the sample sale, header to closing rule.
const QString kSampleItems = lines({
    QStringLiteral("RULE"),
    QStringLiteral("Codigo          Cant. Unitario   Desct     Total"),
    QStringLiteral("RULE"),
    QStringLiteral("LECHE ENTERA 1 L"),
    QStringLiteral("LE-001              2    1.190             2.380"),
    QStringLiteral("QUESO GAUDA"),
    QStringLiteral("QG-01            350g   12.000             4.200"),
    QStringLiteral("PAN AMASADO"),
    QStringLiteral("PA-002              3    2.500  -1.500     6.000"),
    QStringLiteral("RULE"),
});

class TicketLayouts : public ::testing::Test {
 protected:
  // The date differs from issueTime(), so a printed 15-01-2026 shows that a builder fell back on
  // the clock because the input had no issue time. The clock is declared before the builders
  // because members are initialised in that order and two of them take it.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
  BoletaTicketBuilder boleta{clock};
  FacturaTicketBuilder factura{clock};
  CashArqueoTicketBuilder arqueo;
};

// The exempt bread (6.000) is taken out before tax is split: 12.580 - 6.000 = 6.580 includes tax,
// 6.580 / 1.19 gives a net of 5.529, and the IVA is the remainder, 1.051. Taking the tax as a
// remainder keeps the three rows adding up to the total.
TEST_F(TicketLayouts, StampedBoleta) {
  const TicketRender r = renderEscPos(boleta.build(stampedBoleta()));
  EXPECT_EQ(r.plainText(), lines({
                               QStringLiteral("Almacén Don Pepe SpA"),
                               QStringLiteral("R.U.T.: 76.123.456-7"),
                               QStringLiteral("Venta al por menor de alimentos"),
                               QStringLiteral("Av. Irarrázaval 1234, Ñuñoa"),
                               QStringLiteral("RULE"),
                               QStringLiteral("BOLETA ELECTRONICA"),
                               QStringLiteral("Folio: 1234"),
                               QStringLiteral("Fecha: 22-08-2024 14:05"),
                               kSampleItems,
                               QStringLiteral("EXENTO $6.000"),
                               QStringLiteral("NETO $5.529"),
                               QStringLiteral("IVA 19% $1.051"),
                               QStringLiteral("TOTAL $12.580"),
                               QStringLiteral("RULE"),
                               QStringLiteral("PAGA CON $15.000"),
                               QStringLiteral("VUELTO $2.420"),
                               QStringLiteral("Timbre Electronico SII"),
                               QStringLiteral("Verifique en www.sii.cl"),
                               QStringLiteral("RULE"),
                               QStringLiteral("CODIGO CONTROL INTERNO"),
                               QStringLiteral("RULE"),
                           }));
  // The timbre (576 x 202) and the Code 128 (384 wide, centred), then one cut at the end.
  ASSERT_EQ(r.images.size(), 2);
  EXPECT_EQ(r.images[0].width, 576);
  EXPECT_EQ(r.images[0].height, 202);
  EXPECT_EQ(r.images[1].width, 384);
  // (576 - 384) / 2 = 96 dots of margin.
  EXPECT_EQ(r.images[1].x, 96);
  ASSERT_EQ(r.cuts.size(), 1);
  // The cut comes 24 dots before the end of the rendered paper.
  EXPECT_EQ(r.cuts[0] + 24, r.height);
  // The name of the emitter is bold at double size, centred.
  EXPECT_TRUE(r.texts[0].bold);
  EXPECT_EQ(r.texts[0].widthMultiplier, 2);
  // Twenty characters at 24 dots each (12 doubled) take 480 of the 576 dots, which leaves 48 at
  // each side.
  EXPECT_EQ(r.texts[0].x, (576 - 20 * 24) / 2);
}

// Each missing input takes its rows with it: no emitter means no heading, and no change means no
// payment block, even though the paid amount is still set. Without an emitter there is no
// configured rate either, and the tax is still split at 19%.
TEST_F(TicketLayouts, ManualBoletaWithoutEmitterNorChange) {
  BoletaTicketInput in = stampedBoleta();
  in.emitter.reset();
  in.timbre.reset();  // a folio without a timbre is not stamped: no timbre, no internal code
  // The manual flag picks the heading; the folio is still set in this input but does not print.
  in.manual = true;
  in.issuedAt.reset();
  in.changeCents = 0;
  const TicketRender r = renderEscPos(boleta.build(in));
  EXPECT_EQ(r.plainText(), lines({QStringLiteral("RULE"), QStringLiteral("BOLETA MANUAL"), QStringLiteral("NO VALIDA ANTE EL SII"),
                                  QStringLiteral("Fecha: 15-01-2026 10:00"), kSampleItems, QStringLiteral("EXENTO $6.000"),
                                  QStringLiteral("NETO $5.529"), QStringLiteral("IVA 19% $1.051"), QStringLiteral("TOTAL $12.580")}));
  EXPECT_TRUE(r.images.isEmpty());
}

// A rate of 0 is a real rate and must not be mistaken for a missing one: the whole taxed part,
// 12.580 - 6.000 = 6.580, becomes net and the IVA row still prints with $0. The emptied giro loses
// its row, and the emptied comuna also loses the comma after the street.
TEST_F(TicketLayouts, NonFiscalReceiptAtARateOfZero) {
  BoletaTicketInput in = stampedBoleta();
  in.folio.reset();  // a timbre without a folio is not stamped either
  in.emitter->taxRatePct = 0;
  in.emitter->giroEmis.clear();
  in.emitter->cmnaOrigen.clear();
  const TicketRender r = renderEscPos(boleta.build(in));
  EXPECT_EQ(r.plainText(),
            lines({QStringLiteral("Almacén Don Pepe SpA"), QStringLiteral("R.U.T.: 76.123.456-7"), QStringLiteral("Av. Irarrázaval 1234"),
                   QStringLiteral("RULE"), QStringLiteral("COMPROBANTE NO FISCAL"), QStringLiteral("SIN VALOR TRIBUTARIO"),
                   QStringLiteral("Fecha: 22-08-2024 14:05"), kSampleItems, QStringLiteral("EXENTO $6.000"), QStringLiteral("NETO $6.580"),
                   QStringLiteral("IVA 0% $0"), QStringLiteral("TOTAL $12.580"), QStringLiteral("RULE"), QStringLiteral("PAGA CON $15.000"),
                   QStringLiteral("VUELTO $2.420")}));
  EXPECT_TRUE(r.images.isEmpty());
}

// 100000 cents are 1.000 pesos; 1.000 / 1.19 = 840.3 prints as 840 and the remaining 160 is the
// IVA, so no cents appear and the rows still add up. The first half checks that a fractional rate
// prints with a decimal comma.
TEST_F(TicketLayouts, BoletaTotalsAreTheDocumentsWholePesos) {
  BoletaTicketInput in;
  in.items.append(saleItem(QStringLiteral("Algo"), QStringLiteral("A"), 1, 100000, 100000));
  in.totalCents = 100000;
  in.issuedAt = issueTime();
  in.emitter = emitter();
  in.emitter->taxRatePct = 19.5;
  const QString rate19_5 = renderEscPos(boleta.build(in)).plainText();
  EXPECT_TRUE(rate19_5.contains(QStringLiteral("IVA 19,5%"))) << rate19_5.toStdString();
  // Dropping the emitter brings the rate back to 19 after the 19.5 used above.
  in.emitter.reset();
  const QString text = renderEscPos(boleta.build(in)).plainText();
  EXPECT_TRUE(text.contains(lines({QStringLiteral("NETO $840"), QStringLiteral("IVA 19% $160"), QStringLiteral("TOTAL $1.000")})))
      << text.toStdString();
}

// The row is made of a 13-column code, a quantity ending at column 21, then 9 columns for the
// price, 8 for the discount and 10 for the total, 48 in all. Names are cut at 48 characters, codes
// at 13 and quantities at 6.
TEST(TicketItemLines, CutsNamesAndCodesAndNeverAmounts) {
  const QStringList l = ticketItemLines({QString(60, QLatin1Char('a')), QStringLiteral("ABCDEFGHIJKLMNOPQRST"),
                                         QStringLiteral("1234567"), 1234567890, 0, 12345678901});
  EXPECT_EQ(l[0], QString(48, QLatin1Char('A')));
  // The price takes 13 characters and the total 14, more than their columns, so the row grows to
  // 56 characters rather than lose a digit. A discount of 0 prints as 8 blanks.
  EXPECT_EQ(l[1], QStringLiteral("ABCDEFGHIJKLM  123456") + QStringLiteral("1.234.567.890") + QString(8, QLatin1Char(' ')) +
                      QStringLiteral("12.345.678.901"));
}

// Kilos and litres below 1 turn into grams and millilitres, larger weights keep a decimal comma,
// and a unit such as hora is set off by a space. A weight of 0 counts as no weight, so the line
// falls back on its quantity, 4.
TEST(TicketItemLines, QuantityOfASaleLine) {
  const struct {
    std::optional<double> weight;
    std::optional<QString> unit;
    std::optional<QString> saleUnit;
    int64_t quantity;
    QString text;
  } cases[] = {
      {0.35, QStringLiteral("kg"), std::nullopt, 1, QStringLiteral("350g")},
      {1.25, QStringLiteral("kg"), std::nullopt, 1, QStringLiteral("1,25kg")},
      {0.35, std::nullopt, std::nullopt, 1, QStringLiteral("350g")},  // kg by default
      {0.5, QStringLiteral("l"), std::nullopt, 1, QStringLiteral("500ml")},
      {2.5, QStringLiteral("hora"), std::nullopt, 1, QStringLiteral("2,5 hora")},
      {0, QStringLiteral("kg"), std::nullopt, 4, QStringLiteral("4")},
      {std::nullopt, std::nullopt, std::nullopt, 7, QStringLiteral("7")},
  };
  for (const auto& c : cases) {
    db::LocalSaleItem item = saleItem(QStringLiteral("x"), QStringLiteral("x"), c.quantity, 100, 100);
    item.weightQty = c.weight;
    item.weightUnit = c.unit;
    item.saleUnit = c.saleUnit;
    EXPECT_EQ(boletaItemLine(item).quantityText, c.text);
  }
}

// Amounts drop their cents: 123499 gives 1234 and 246999 gives 2469, where rounding would give
// 1235 and 2470. The discounts are added before the cut: 99 + 150 = 249 cents gives 2, while
// cutting each one first would give 1. The service name replaces the product name, but the code
// stays the product's.
TEST(TicketItemLines, SaleLineAmountsAreTruncatedPesosAndAServiceShowsItsName) {
  db::LocalSaleItem item = saleItem(QStringLiteral("Producto"), QStringLiteral("P-1"), 1, 123499, 246999);
  item.manualDiscountCents = 99;
  item.promoDiscountCents = 150;
  item.serviceId = QStringLiteral("svc-1");
  item.serviceName = QStringLiteral("Corte de pelo");
  const TicketItemLine line = boletaItemLine(item);
  EXPECT_EQ(line, (TicketItemLine{QStringLiteral("Corte de pelo"), QStringLiteral("P-1"), QStringLiteral("1"), 1234, 2, 2469}));
}

// Rows of up to 63 characters, more than the 48 columns of font A; they only fit because the legal
// text prints in the smaller font.
const QStringList kAcuse = {QStringLiteral("El acuse de recibo que se declara en este acto, de acuerdo a lo"),
                            QStringLiteral("dispuesto en la letra b) del Art. 4 y la letra c) del Art. 5 de"),
                            QStringLiteral("la ley 19.983, acredita que la entrega de mercaderias o"),
                            QStringLiteral("servicio(s) prestado(s) ha(n) sido recibido(s).")};

// Gives the expected text of one copy of stampedFactura(). Both copies share the same body; the
// cedible one adds the signature rows and the legal text before the timbre, and its mark as the
// last row.
QString facturaCopy(bool cedible) {
  // The totals are derived from the lines: 11.900 + 18.000 = 29.900 with tax, 29.900 / 1.19 =
  // 25.126 net, and 4.774 is the remainder. Rows with two fields, such as the branch and the till,
  // are padded between them to fill the 48 columns.
  QStringList l = {
      QStringLiteral("R.U.T.: 76.123.456-7"),
      QStringLiteral("FACTURA ELECTRONICA"),
      QStringLiteral("Nro. 123"),
      QStringLiteral("S.I.I. - 81234567"),
      QStringLiteral("Almacén Don Pepe SpA"),
      QStringLiteral("Casa Matriz: Av. Irarrázaval 1234, Ñuñoa"),
      QStringLiteral("             Santiago"),
      QStringLiteral("Giro: Venta al por menor de alimentos"),
      QStringLiteral("SUCURSAL: Casa Matriz               Caja: Caja 1"),
      QStringLiteral("Comercial Los Andes Ltda."),
      QStringLiteral("RUT:       77.654.321-K"),
      QStringLiteral("Giro:      Distribución de abarrotes"),
      QStringLiteral("Direccion: Camino a Melipilla 10500, Bodega 4"),
      QStringLiteral("Comuna:    Maipú                Ciudad: Santiago"),
      QStringLiteral("Fecha de Emision: 22-08-2024"),
      QStringLiteral("Documentos de Referencia"),
      kRule,
      QStringLiteral("TIPO DOCUMENTO: Orden de Compra"),
      QStringLiteral("FOLIO: 4567                    FECHA: 20-08-2024"),
      QStringLiteral("RAZON: Pedido semanal"),
      kRule,
      QStringLiteral("Codigo          Cant. Unitario   Desct     Total"),
      kRule,
      QStringLiteral("ARROZ GRADO 1 5 KG"),
      QStringLiteral("AR-5                2    5.950            11.900"),
      QStringLiteral("CAFÉ EN GRANO"),
      QStringLiteral("CG-1           1,25kg   16.000  -2.000    18.000"),
      kRule,
      QStringLiteral("TOTAL NETO              $                 25.126"),
      QStringLiteral("IVA (19%)               $                  4.774"),
      QStringLiteral("TOTAL                   $                 29.900"),
      kRule,
  };
  if (cedible) {
    l << QStringLiteral("Nombre: ________________________________________")
      << QStringLiteral("R.U.T.: _____________   Firma: _________________")
      << QStringLiteral("Fecha:  _____________   Recinto: _______________") << kAcuse;
  }
  // The year in the legend is taken from the resolution date of the emitter, 2014-08-22.
  l << QStringLiteral("Timbre Electronico SII") << QStringLiteral("Res. 80 del 2014 - Verifique documento: www.sii.cl") << kRule
    << QStringLiteral("CODIGO CONTROL INTERNO") << kRule;
  if (cedible) l << QStringLiteral("CEDIBLE");
  return l.join(QLatin1Char('\n'));
}

TEST_F(TicketLayouts, StampedFacturaPrintsTheTributaryAndTheCedibleCopy) {
  const TicketRender r = renderEscPos(factura.build(stampedFactura()));
  // The tributary copy comes first and the cedible one second, both in a single print job.
  EXPECT_EQ(r.plainText(), facturaCopy(false) + QLatin1Char('\n') + facturaCopy(true));
  // Per copy: two heading bars, the timbre and the Code 128; each copy ends with a cut.
  EXPECT_EQ(r.images.size(), 8);
  EXPECT_EQ(r.images[0].height, 6);
  ASSERT_EQ(r.cuts.size(), 2);
  EXPECT_EQ(r.cuts[1] + 24, r.height);
  // The legal text is in font B.
  const auto small = std::count_if(r.texts.begin(), r.texts.end(), [](const TicketText& t) { return t.small; });
  // Four rows are the legal text, found only on the cedible copy. The other two are the resolution
  // legend, once per copy: at 50 characters it would not fit a row of font A.
  EXPECT_EQ(small, 2 + 4);
}

// Without a timbre there is nothing to cede: a single copy prints, with a pending notice in place
// of the folio and without the timbre legend or the internal code. Empty optional fields drop
// their whole row, while the R.U.T. label of the emitter stays even with no emitter to fill it.
TEST_F(TicketLayouts, PendingFacturaIsOneCopyWithoutTimbre) {
  FacturaTicketInput in = stampedFactura();
  in.timbre.reset();
  in.references.clear();
  in.emitter.reset();
  in.branchName.clear();
  in.terminalName.clear();
  in.comuna.clear();
  in.ciudad.clear();
  in.issuedAt.reset();
  // Code 34 makes the whole document exempt: neither line is marked exempt, yet all 29.900 goes
  // under TOTAL EXENTO and there are no net or IVA rows.
  in.dteCode = 34;
  const TicketRender r = renderEscPos(factura.build(in));
  EXPECT_EQ(r.plainText(), lines({
                               QStringLiteral("R.U.T.: "),
                               QStringLiteral("FACTURA ELECTRONICA EXENTA"),
                               QStringLiteral("PENDIENTE DE TIMBRAJE"),
                               QStringLiteral("Comercial Los Andes Ltda."),
                               QStringLiteral("RUT:       77.654.321-K"),
                               QStringLiteral("Giro:      Distribución de abarrotes"),
                               QStringLiteral("Direccion: Camino a Melipilla 10500, Bodega 4"),
                               QStringLiteral("Fecha de Emision: 15-01-2026"),
                               QStringLiteral("RULE"),
                               QStringLiteral("Codigo          Cant. Unitario   Desct     Total"),
                               QStringLiteral("RULE"),
                               QStringLiteral("ARROZ GRADO 1 5 KG"),
                               QStringLiteral("AR-5                2    5.950            11.900"),
                               QStringLiteral("CAFÉ EN GRANO"),
                               QStringLiteral("CG-1           1,25kg   16.000  -2.000    18.000"),
                               QStringLiteral("RULE"),
                               QStringLiteral("TOTAL EXENTO            $                 29.900"),
                               QStringLiteral("TOTAL                   $                 29.900"),
                               QStringLiteral("RULE"),
                           }));
  // The two images left are the heading bars.
  EXPECT_EQ(r.images.size(), 2);
  EXPECT_EQ(r.cuts.size(), 1);
}

// Only the taxed line is split: 11.900 / 1.19 = 10.000 net and 1.900 tax. The exempt 500 has its
// own row and joins again in the total, 10.000 + 1.900 + 500 = 12.400.
TEST_F(TicketLayouts, FacturaTotalsSplitTaxAtNineteenPercentAndExemptLinesApart) {
  FacturaTicketInput in = stampedFactura();
  in.emitter->taxRatePct = 10;  // not read: the factura's rate is always 19
  in.lines = {FacturaTicketLine{QStringLiteral("A"), {}, 1, {}, 11900, 11900, 0, false},
              FacturaTicketLine{QStringLiteral("B"), {}, 1, {}, 500, 500, 0, true}};
  const QString text = renderEscPos(factura.build(in)).plainText();
  // The four rows are matched as one block, so their order and the absence of rows between them
  // are checked as well.
  EXPECT_TRUE(text.contains(lines({QStringLiteral("TOTAL EXENTO            $                    500"),
                                   QStringLiteral("TOTAL NETO              $                 10.000"),
                                   QStringLiteral("IVA (19%)               $                  1.900"),
                                   QStringLiteral("TOTAL                   $                 12.400")})))
      << text.toStdString();
}

// The legend shrinks step by step: without a date it loses the year, with number 0 it loses the
// resolution, and with no emitter it is the same as with number 0. The second half starts again
// from a fresh sample.
TEST_F(TicketLayouts, FacturaLegendReferencesAndLongTexts) {
  FacturaTicketInput in = stampedFactura();
  in.emitter->fchResol.clear();
  EXPECT_EQ(in.resolucionLegend(), QStringLiteral("Res. 80 - Verifique documento: www.sii.cl"));
  in.emitter->nroResol = 0;
  EXPECT_EQ(in.resolucionLegend(), QStringLiteral("Verifique documento: www.sii.cl"));
  in.emitter.reset();
  EXPECT_EQ(in.resolucionLegend(), QStringLiteral("Verifique documento: www.sii.cl"));

  in = stampedFactura();
  // The label takes 11 columns. The text breaks at the last space that fits, after Santa at column
  // 46, and goes on below the value, not below the label.
  in.direccion = QStringLiteral("Pasaje Los Aromos de la Villa Santa Elena numero 1234 depto 5");
  // The first reference has no name, so its code 999 prints instead, and its unreadable date
  // prints as typed. The second has a date with a time, of which only the day is kept. With no
  // reason given there is no RAZON row, which is why the rule follows the folio directly in the
  // expected text.
  in.references = {FacturaTicketReference{QStringLiteral("999"), QString(), 1, QStringLiteral("ayer"), QString()},
                   FacturaTicketReference{QStringLiteral("SET"), QStringLiteral("Referencia al Set de Pruebas (certificación)"), 2,
                                          QStringLiteral("2024-08-20T10:00:00"), QString()}};
  // The branch needs 40 columns and the till 13, and 53 do not fit in 48, so they go on separate
  // rows.
  in.branchName = QString(30, QLatin1Char('B'));
  in.terminalName = QStringLiteral("Caja 12");
  const QString text = renderEscPos(factura.build(in)).plainText();
  // Each expected text is a run of neighbouring rows, so a wrong indent or an extra row between
  // them fails too.
  for (const QString& expected : {
           lines({QStringLiteral("Direccion: Pasaje Los Aromos de la Villa Santa"),
                  QStringLiteral("           Elena numero 1234 depto 5")}),
           lines({QStringLiteral("TIPO DOCUMENTO: 999"),
                  QStringLiteral("FOLIO: 1") + QString(29, QLatin1Char(' ')) + QStringLiteral("FECHA: ayer")}),
           lines({QStringLiteral("TIPO DOCUMENTO: Referencia al Set de Pruebas"),
                  QStringLiteral("                (certificación)"),
                  QStringLiteral("FOLIO: 2                       FECHA: 20-08-2024"), kRule}),
           lines({QStringLiteral("SUCURSAL: ") + QString(30, QLatin1Char('B')), QStringLiteral("Caja: Caja 12")}),
       }) {
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n---\n" << text.toStdString();
  }
}

// The unit price is rounded to whole pesos, 1999.5 to 2000, unlike the sale line, which drops the
// fraction. The amount is what remains after the discount, 699 - 70 = 629. A line without a unit
// shows the bare number with a decimal comma.
TEST(FacturaItemLine, QuantityPriceAndNetAmount) {
  const TicketItemLine a = facturaItemLine({QStringLiteral("Harina"), {}, 0.35, QStringLiteral("kg"), 1999.5, 699, 70, false});
  EXPECT_EQ(a, (TicketItemLine{QStringLiteral("Harina"), QString(), QStringLiteral("350g"), 2000, 70, 629}));
  const TicketItemLine b = facturaItemLine({QStringLiteral("Asesoría"), QStringLiteral("S1"), 2.5, {}, 10000, 25000, 0, false});
  EXPECT_EQ(b.quantityText, QStringLiteral("2,5"));
  const TicketItemLine c = facturaItemLine({QStringLiteral("Hora"), {}, 3, QStringLiteral("hora"), 8000, 24000, 0, false});
  EXPECT_EQ(c.quantityText, QStringLiteral("3 hora"));
}

// Typed texts lose acute accents and the ñ, but the ã of João stays, and the name of the emitter
// prints with its accent. The till is identified by the first eight characters of the session id
// in capitals. A movement with a note takes a second, indented row, and one without takes a single
// row.
TEST_F(TicketLayouts, ClosedCashSession) {
  const TicketRender r = renderEscPos(arqueo.build(closedSession()));
  EXPECT_EQ(r.plainText(), lines({
                               QStringLiteral("Almacén Don Pepe SpA"),
                               QStringLiteral("Sucursal Centro"),
                               QStringLiteral("RULE"),
                               QStringLiteral("ARQUEO DE CAJA"),
                               QStringLiteral("DOCUMENTO NO TRIBUTARIO"),
                               QStringLiteral("RULE"),
                               QStringLiteral("Terminal: Caja 1"),
                               QStringLiteral("Caja: A1B2C3D4"),
                               QStringLiteral("Apertura: 22/08/2024 08:30"),
                               QStringLiteral("Cierre:   22/08/2024 20:15"),
                               QStringLiteral("Abrio: Nunoa Perez"),
                               QStringLiteral("Cerro: João Diaz"),
                               QStringLiteral("RULE"),
                               QStringLiteral("Ventas 42"),
                               QStringLiteral("Total vendido $258.000"),
                               QStringLiteral("RULE"),
                               QStringLiteral("Efectivo $95.000"),
                               QStringLiteral("Debito $163.000"),
                               QStringLiteral("RULE"),
                               QStringLiteral("MOVIMIENTOS DE EFECTIVO"),
                               QStringLiteral("- Retiro $20.000"),
                               QStringLiteral("   Deposito en el banco"),
                               QStringLiteral("- Gasto $10.000"),
                               QStringLiteral("+ Deposito $10.000"),
                               QStringLiteral("RULE"),
                               QStringLiteral("Fondo inicial $50.000"),
                               QStringLiteral("Ventas efectivo $95.000"),
                               QStringLiteral("Ingresos $10.000"),
                               QStringLiteral("Retiros y gastos $-30.000"),
                               QStringLiteral("EFECTIVO ESPERADO $125.000"),
                               QStringLiteral("EFECTIVO CONTADO $130.000"),
                               QStringLiteral("RULE"),
                               QStringLiteral("SOBRANTE $5.000"),
                               QStringLiteral("RULE"),
                               QStringLiteral("Nota apertura: Sin novedad"),
                               QStringLiteral("Nota cierre: Billete de $10.000 danado"),
                               QStringLiteral("_____________________"),
                               QStringLiteral("Firma cajero"),
                           }));
  ASSERT_EQ(r.cuts.size(), 1);
}

// Sections without data disappear together with their rule, and so do the rows for money in and
// out when they are zero. The expected cash is printed as given: it still reads 125.000, although
// the rows left above it add up to 145.000. A missing count prints as $0, and only the status row
// tells it apart from a count of zero.
TEST_F(TicketLayouts, OpenCashSessionWithoutMovementsNorMethods) {
  CashArqueoTicketInput in = closedSession();
  in.emitter.reset();
  in.storeName.clear();
  in.terminalName.clear();
  in.movements.clear();
  in.totals.methods.clear();
  in.totals.inCents = 0;
  in.totals.outCents = 0;
  in.session.closedAt.reset();
  in.session.closedByCashierName.clear();
  in.session.countedCashCents.reset();
  in.session.differenceCents.reset();
  in.session.openingNotes.clear();
  in.session.closingNotes.clear();
  const QString text = renderEscPos(arqueo.build(in)).plainText();
  EXPECT_EQ(text, lines({
                      QStringLiteral("RULE"),
                      QStringLiteral("ARQUEO DE CAJA"),
                      QStringLiteral("DOCUMENTO NO TRIBUTARIO"),
                      QStringLiteral("RULE"),
                      QStringLiteral("Caja: A1B2C3D4"),
                      QStringLiteral("Apertura: 22/08/2024 08:30"),
                      QStringLiteral("Abrio: Nunoa Perez"),
                      QStringLiteral("RULE"),
                      QStringLiteral("Ventas 42"),
                      QStringLiteral("Total vendido $258.000"),
                      QStringLiteral("RULE"),
                      QStringLiteral("Fondo inicial $50.000"),
                      QStringLiteral("Ventas efectivo $95.000"),
                      QStringLiteral("EFECTIVO ESPERADO $125.000"),
                      QStringLiteral("EFECTIVO CONTADO $0"),
                      QStringLiteral("RULE"),
                      QStringLiteral("SIN CONTEO"),
                      QStringLiteral("RULE"),
                      QStringLiteral("_____________________"),
                      QStringLiteral("Firma cajero"),
                  }));
}

// The status follows the stored difference and does not recompute it: the count is 100 in four of
// the cases while the difference varies. A count without a difference is taken as balanced. A
// shortage prints its amount without a sign, as the word already gives the direction.
TEST_F(TicketLayouts, CashDifferenceStatus) {
  const struct {
    std::optional<int64_t> counted;
    std::optional<int64_t> difference;
    QString row;
  } cases[] = {
      {100, 0, QStringLiteral("CUADRA")},
      {100, std::nullopt, QStringLiteral("CUADRA")},
      {100, 500000, QStringLiteral("SOBRANTE $5.000")},
      {100, -500000, QStringLiteral("FALTANTE $5.000")},
      {std::nullopt, std::nullopt, QStringLiteral("SIN CONTEO")},
  };
  for (const auto& c : cases) {
    CashArqueoTicketInput in = closedSession();
    in.session.countedCashCents = c.counted;
    in.session.differenceCents = c.difference;
    const QString text = renderEscPos(arqueo.build(in)).plainText();
    // The rules on both sides make sure that the status stands alone in its block.
    EXPECT_TRUE(text.contains(kRule + QLatin1Char('\n') + c.row + QLatin1Char('\n') + kRule)) << c.row.toStdString();
  }
}

// Vowels with an acute, a grave or a diaeresis are folded, and so is ñ, in both cases. The
// circumflex, the tilde on a vowel and the cedilla are left as they are. Days, months and hours
// are padded to two digits.
TEST(CashArqueoText, FoldsTypedAccentsOnlyAndFormatsTimes) {
  EXPECT_EQ(CashArqueoTicketBuilder::clean(QStringLiteral("ÁÀÄáàä ÉÈËéèë ÍÌÏíìï ÓÒÖóòö ÚÙÜúùü Ññ âãçÂ")),
            QStringLiteral("AAAaaa EEEeee IIIiii OOOooo UUUuuu Nn âãçÂ"));
  EXPECT_EQ(CashArqueoTicketBuilder::fmt(QDateTime(QDate(2024, 1, 5), QTime(7, 3))), QStringLiteral("05/01/2024 07:03"));
}

// No text of any ticket runs past the paper: a giro and an address of 120 characters,
// and a name too long even for the double-width heading, wrap at the paper's columns
// (48 in font A, 24 at double width) and print whole.
TEST_F(TicketLayouts, LongEmitterTextsWrapWithinThePaper) {
  const QString giro = QStringLiteral(
      "Venta al por menor de alimentos bebidas y tabaco en comercios especializados y servicios de cafeteria para llevar");
  const QString street = QStringLiteral(
      "Avenida Libertador Bernardo O'Higgins numero 1234 oficina 56 edificio Torre Central poniente esquina San Martin");
  // Guards the premise of the test: if someone shortens the samples, they might fit with fewer
  // breaks and the test would prove less.
  ASSERT_GE(giro.size(), 110);
  ASSERT_GE(street.size(), 110);
  // Takes the emitter by value and returns the changed copy, so the caller has to assign the
  // result back.
  const auto longEmitter = [&](db::SiiEmisorConfigData e) {
    e.giroEmis = giro;
    e.dirOrigen = street;
    e.razonSocial = QStringLiteral("Sociedad Comercial Almacén Don Pepe y Compañía Limitada");
    return e;
  };
  BoletaTicketInput b = stampedBoleta();
  b.emitter = longEmitter(*b.emitter);
  FacturaTicketInput f = stampedFactura();
  f.emitter = longEmitter(*f.emitter);
  f.giro = giro;
  f.direccion = street;
  const QList<std::pair<const char*, QByteArray>> tickets{{"boleta", boleta.build(b)}, {"factura", factura.build(f)}};
  for (const auto& [name, bytes] : tickets) {
    const TicketRender r = renderEscPos(bytes);
    for (const TicketText& t : r.texts) {
      // The width of one printed character in dots: the cell of its font times the multiplier, so
      // a row of double-width font A is full at 24 characters, 24 x 24 = 576.
      const int cell = (t.small ? TicketCells::kFontBWidth : TicketCells::kFontAWidth) * t.widthMultiplier;
      EXPECT_LE(t.x + double(t.text.size()) * cell, TicketRender::kWidth) << name << ": " << t.text.toStdString();
    }
    // simplified() turns line breaks and indents into single spaces, so a text that was wrapped at
    // its spaces can be found again in one piece. A word cut in the middle or dropped would break
    // the match.
    const QString flat = r.plainText().simplified();
    EXPECT_TRUE(flat.contains(giro)) << name << ": the whole giro prints";
    EXPECT_TRUE(flat.contains(street)) << name << ": the whole address prints";
  }
  const QString text = renderEscPos(boleta.build(b)).plainText();
  // Breaks at 24 columns: adding Almacén to the first row would make 26 characters, and adding
  // Compañía to the second would make 27.
  EXPECT_TRUE(text.startsWith(QStringLiteral("Sociedad Comercial\nAlmacén Don Pepe y\nCompañía Limitada\n")))
      << text.toStdString();
}

// Characters with a close equivalent are replaced, curly quotes by straight ones and the long dash
// by a hyphen; those without one, such as Ł and €, become a question mark, so the rest of the text
// still prints. The é is kept, and becomes É where the item name is put in capitals.
TEST_F(TicketLayouts, TextsOutsideTheCodePageStillPrint) {
  BoletaTicketInput in = stampedBoleta();
  in.items[0].productName = QStringLiteral("Té “Earl Grey” — 20 u. €");
  in.emitter->razonSocial = QStringLiteral("Łukasz Café");
  const QString text = renderEscPos(boleta.build(in)).plainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("?ukasz Café\n"))) << text.toStdString();
  // The line breaks at both ends require the name to fill its row alone.
  EXPECT_TRUE(text.contains(QStringLiteral("\nTÉ \"EARL GREY\" - 20 U. ?\n"))) << text.toStdString();
}

}  // namespace
}  // namespace morvia
