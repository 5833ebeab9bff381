// The figures of the folio section: free folios, used share, levels and texts, bar
// colours and document names.
#include "features/dte/domain/factura_preview_figures.h"
#include "features/dte/domain/sii_folio_figures.h"
#include "features/dte/presentation/widgets/folio_free_badge.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Checks the folio and preview functions on plain values, with no fixture, window or database. Two
// small builders make the folio ranges and document lines, and tables pair them with expected
// figures, each row traced by its badge text or name so that a failure shows which one broke.
// Expected numbers are written out by hand instead of being computed, which keeps the rounding and
// clamping rules visible.
SiiFolioEntity folioRange(qint64 start, qint64 end, qint64 leased, qint64 preSystem = 0,
                          std::optional<QDate> auth = std::nullopt) {
  SiiFolioEntity f;
  f.dteCode = 39;
  f.startNum = start;
  f.endNum = end;
  f.leasedCount = leased;
  f.preSystemCount = preSystem;
  f.authDate = auth;
  return f;
}

TEST(FolioFigures, RangesAndTheirBadges) {
  const QColor red(0xB3, 0x26, 0x1E), amber(0xB4, 0x53, 0x09), green(0x0E, 0x7A, 0x57);
  // Both ends of a range count, so 1 to 100 holds 100 folios. Free is size minus leased minus
  // pre-system: 100 - 95 = 5. With 70 leased and 40 pre-system the sum is 110, and the results
  // stop at 0 free and 100 % used. The level follows the share left, not the bare count: 5 of 100
  // is low, yet 2 of 3 is ok.
  const struct {
    SiiFolioEntity folio;
    qint64 free;
    const char* used;
    FolioFreeLevel level;
    const char* badge;
    QColor bar;
  } cases[] = {
      {folioRange(1, 100, 95), 5, "95 % usado", FolioFreeLevel::low, "Quedan 5 · pedir CAF", amber},
      {folioRange(1, 100, 90), 10, "90 % usado", FolioFreeLevel::ok, "Quedan 10", green},
      {folioRange(1, 1000, 0), 1000, "0 % usado", FolioFreeLevel::ok, "Quedan 1.000", green},
      {folioRange(1, 100, 70, 40), 0, "100 % usado", FolioFreeLevel::none, "Sin folios libres", red},
      {folioRange(1, 3, 1), 2, "33 % usado", FolioFreeLevel::ok, "Quedan 2", green},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.badge);
    const qint64 size = folioRangeSize(c.folio);
    EXPECT_EQ(folioFreeCount(c.folio), c.free);
    EXPECT_EQ(folioUsedText(c.folio), QString::fromUtf8(c.used));
    // Takes the expected count, not the computed one, so an error in folioFreeCount doesn't spread
    // to the level and badge checks.
    EXPECT_EQ(folioFreeLevel(c.free, size), c.level);
    EXPECT_EQ(folioFreeText(c.free, size), QString::fromUtf8(c.badge));
    EXPECT_EQ(folioBarColor(c.folio, false), c.bar);
  }
  // Two ranges of one type: 50 of 200 free is fine although one range is exhausted.
  EXPECT_EQ(folioFreeLevel(50, 200), FolioFreeLevel::ok);
  EXPECT_EQ(folioFreeText(50, 200), QStringLiteral("Quedan 50"));
  // A range the server should never send: nothing used, nothing free.
  EXPECT_EQ(folioUsedShare(folioRange(10, 5, 0)), 0.0);
  // 5 - 10 + 1 gives -4, which must come out as 0 and not as a negative count.
  EXPECT_EQ(folioFreeCount(folioRange(10, 5, 0)), 0);
}

TEST(FolioFigures, RangeTextAndDocumentNames) {
  EXPECT_EQ(folioRangeText(folioRange(1001, 25000, 0, 0, QDate(2026, 3, 5))),
            QStringLiteral("Folios 1.001–25.000  ·  Aut. 05-03-2026"));
  // Without an authorisation date the text keeps its label and shows a dash.
  EXPECT_EQ(folioRangeText(folioRange(1, 50, 0)), QStringLiteral("Folios 1–50  ·  Aut. —"));
  EXPECT_EQ(dteDocumentLabel(33), QStringLiteral("Factura electrónica"));
  EXPECT_EQ(dteDocumentLabel(61), QStringLiteral("Nota de crédito electrónica"));
  // A code with no name of its own falls back to DTE and the number.
  EXPECT_EQ(dteDocumentLabel(52), QStringLiteral("DTE 52"));
  const QColor errorContainer(0x60, 0x14, 0x10);
  // The caller's error container colour is used for the none level; the low and ok checks below
  // expect fixed colours even though it is passed.
  EXPECT_EQ(folioBadgeColors(FolioFreeLevel::none, true, errorContainer).background, errorContainer);
  EXPECT_EQ(folioBadgeColors(FolioFreeLevel::low, true, errorContainer).text, QColor(0xE0, 0xA3, 0x3A));
  EXPECT_EQ(folioBadgeColors(FolioFreeLevel::ok, false, errorContainer).background, QColor(0xEA, 0xE7, 0xE7));
}

// Leaving both discounts empty means none; pct is a percentage, monto an amount in money.
FacturaDetalle previewLine(const char* name, DteNumber qty, DteNumber price, std::optional<DteNumber> pct = std::nullopt,
                    bool exento = false, std::optional<qint64> monto = std::nullopt) {
  FacturaDetalle d;
  d.nombre = QString::fromUtf8(name);
  d.cantidad = qty;
  d.precio = price;
  d.descuentoPct = pct;
  d.descuentoMonto = monto;
  d.exento = exento;
  return d;
}

TEST(FacturaPreviewFigures, Totals) {
  // In the mixed row, 3 x 333 = 999 less 10 % gives 899 taxable, the exempt line adds 2 x 1250 =
  // 2500, and 19 % IVA on 899 is 170.81, rounded to 171. The total is 899 + 2500 + 171 = 3570.
  const struct {
    const char* name;
    // Type 34 makes its lines exempt even when their own flag is false.
    int tipo;
    // An amount discount overrides the percentage and isn't capped at the line's value: 100 - 300
    // = -200, so IVA and total turn negative too.
    QList<FacturaDetalle> lines;
    FacturaPreviewTotals totals;
    // When true, prices already contain IVA: 1071 / 1.19 = 900 net and 171 IVA, and the total
    // stays 1071 + 500 = 1571.
    bool gross = false;
  } cases[] = {
      {"mixed", 33, {previewLine("a", 3, 333, DteNumber(10)), previewLine("b", 2, 1250, std::nullopt, true)}, {899, 2500, 171, 3570}},
      {"exempt document", 34, {previewLine("a", 2, 1000)}, {0, 2000, 0, 2000}},
      {"all lines exempt", 33, {previewLine("a", 1, 500, std::nullopt, true)}, {0, 500, 0, 500}},
      {"free lines", 33, {previewLine("a", 3, 0)}, {0, 0, 0, 0}},
      {"quantity 0 counts as 1", 33, {previewLine("a", 0, 700)}, {700, 0, 133, 833}},
      {"half rounds up", 33, {previewLine("a", 1, 50)}, {50, 0, 10, 60}},
      {"amount discount wins and may exceed", 33, {previewLine("a", 1, 100, DteNumber(50), false, 300)}, {-200, 0, -38, -238}},
      // Gross prices (a credit note against a boleta): the total is the amounts, IVA inside.
      {"gross prices", 61, {previewLine("a", 1, 1071), previewLine("b", 1, 500, std::nullopt, true)}, {900, 500, 171, 1571},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FacturaDraft draft;
    draft.tipoDte = c.tipo;
    draft.detalle = c.lines;
    draft.mntBruto = c.gross;
    const FacturaPreviewTotals t = facturaPreviewTotals(draft);
    EXPECT_EQ(t.netoAfecto, c.totals.netoAfecto);
    EXPECT_EQ(t.netoExento, c.totals.netoExento);
    EXPECT_EQ(t.iva, c.totals.iva);
    EXPECT_EQ(t.total, c.totals.total);
  }
}

TEST(FacturaPreviewFigures, LabelsAndColumns) {
  EXPECT_EQ(facturaPreviewDocLabel(34), QStringLiteral("Factura Exenta"));
  EXPECT_EQ(facturaPreviewDocLabel(61), QStringLiteral("Nota de Crédito Electrónica"));
  // The preview has its own wording: the folio section's label for 33 is a different text.
  EXPECT_EQ(facturaPreviewDocLabel(33), QStringLiteral("Factura Afecta"));
  EXPECT_EQ(facturaPaymentLabel(2), QStringLiteral("Crédito"));
  EXPECT_EQ(facturaPaymentLabel(9), QStringLiteral("Desconocido"));
  EXPECT_EQ(facturaPdfFileName(61, 57), QStringLiteral("nota_credito_57.pdf"));
  EXPECT_EQ(facturaPdfFileName(33, 8), QStringLiteral("factura_8.pdf"));
  FacturaDetalle kg = previewLine("queso", DteNumber(0.5), 8990);
  kg.unidadMedida = QStringLiteral("kg");
  // Half a kilo is shown in grams, while the unit price below stays per kg.
  EXPECT_EQ(facturaQuantityText(kg), QStringLiteral("500 g"));
  EXPECT_EQ(facturaUnitPriceText(kg), QStringLiteral("$8.990 x kg"));
  // The text shows the quantity as entered, although the totals count 0 as 1.
  EXPECT_EQ(facturaQuantityText(previewLine("a", 0, 1)), QStringLiteral("0"));
  EXPECT_EQ(facturaQuantityText(previewLine("a", DteNumber(1.5), 1)), QStringLiteral("1.5"));
}

}  // namespace
}  // namespace morvia::test
