// The weight and service-hours dialogs: parsing with either separator, numbers too
// large for a line, the entry unit and its factor, the minimum, the live total and the
// confirm action; and the price-per-unit text of a line.
#include "core/widgets/modal_overlay.h"
#include "features/pos/domain/cart_item_entity.h"
#include "features/pos/presentation/widgets/quantity_dialogs.h"
#include "pos_widgets_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace morvia {
namespace {

using test::flushEvents;
using test::waitUntil;

// The upper bound is inclusive: 1000000000 is read and 1000000001 is not. A separator may lead or
// trail (.5 and 2.) but needs at least one digit and may occur once. Signs and exponents are
// refused, even where a general number parser would take them.
TEST(TypedQuantity, ParsesEitherSeparatorAndRefusesWhatIsNoNumberOrDoesNotFit) {
  const std::vector<std::pair<QString, std::optional<double>>> cases = {
      {"1,5", 1.5},         {"1.5", 1.5},     {"250", 250.0},     {"0", 0.0},          {"0,0", 0.0},
      {".5", 0.5},          {"2.", 2.0},      {"", std::nullopt}, {".", std::nullopt}, {"1.2.3", std::nullopt},
      {"1,2,3", std::nullopt}, {"abc", std::nullopt}, {"-1", std::nullopt}, {"1e3", std::nullopt},
      {"1000000000", 1e9},  {"1000000001", std::nullopt},
      {QString(400, QLatin1Char('9')), std::nullopt},  // beyond any double: no value, no overflow
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(parseTypedQuantity(text), expected) << text.left(20).toStdString();
}

// A double holds whole numbers exactly up to 2^53, about 9.007e15. 1299000 cents times 1e6 is
// about 1.3e12 and fits, while 1e13 cents times 1e9 is 1e22 and doesn't. A price of 0 fits at the
// largest quantity because the total stays 0.
TEST(TypedQuantity, ALineTotalMustStayAnExactWholeNumberOfCents) {
  EXPECT_TRUE(quantityFits(1299000, 1e6));
  EXPECT_FALSE(quantityFits(100'000'000'000'00, 1e9));  // a total far beyond 2^53 cents
  EXPECT_FALSE(quantityFits(100, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(quantityFits(100, std::nan("")));
  EXPECT_FALSE(quantityFits(100, -1));
  EXPECT_TRUE(quantityFits(0, 1e9));
}

// The label gives the price of one unit, not the line total: half a litre still reads $2.590 and
// two hours still read $15.000. Service hours are stored in the same weightQty field as weights.
TEST(WeighablePriceLabel, UnitPriceAndUnitOfTheLine) {
  ProductEntity oil;
  oil.name = "Aceite";
  oil.unitPriceCents = 259000;
  oil.priceUnit = "l";
  CartItemEntity litre;
  litre.product = oil;
  litre.weightQty = 0.5;
  EXPECT_EQ(weighablePriceLabel(litre), "$2.590/l");
  ServiceEntity court;
  court.name = "Cancha";
  court.unitPriceCents = 1500000;
  court.pricingMode = "hourly";
  CartItemEntity hours;
  hours.service = court;
  hours.weightQty = 2;
  EXPECT_EQ(weighablePriceLabel(hours), "$15.000/hora");
}

// Most dialogs here are built directly, without an overlay, and their callbacks append to one
// list, so a test can check both what was confirmed and that nothing was.
class QuantityDialogsTest : public test::PosWidgetsTest {
 protected:
  // The long name forces the title to be cut. With the defaults the price is per kg and the entry
  // in grams, a factor of 1000.
  static ProductEntity cheese(std::optional<double> minimum = std::nullopt, const QString& saleUnit = "g") {
    ProductEntity p;
    p.id = "q";
    p.name = "Queso Gauda laminado de la casa, madurado seis meses, envasado al vacío en el local de la esquina";
    p.unitPriceCents = 1299000;  // $12.990 per kg
    p.saleType = "weight";
    p.priceUnit = "kg";
    p.saleUnit = saleUnit;
    p.minSaleQty = minimum;
    return p;
  }
  // Gives the first match among the open overlays, or null. The overlay owns the dialog, so the
  // pointer is good only while that overlay lives.
  template <class Dialog>
  Dialog* shown() {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if (auto* d = overlay->findChild<Dialog*>()) return d;
    return nullptr;
  }
  // Selects the old text first so the new text replaces it. Real key events are used because they
  // pass through the field's filtering of characters, which one test below depends on.
  void type(QuantityInputDialog* dialog, const QString& text) {
    dialog->field()->selectAll();
    QTest::keyClicks(dialog->field(), text);
  }
  QList<double> confirmed;
};

TEST_F(QuantityDialogsTest, GramsAreTypedForAPricePerKgAndHandedOverInKg) {
  WeightInputDialog dialog(cheese(), [this](double v) { confirmed << v; });
  EXPECT_EQ(dialog.entry(), (EntryUnit{1000, "g"}));
  EXPECT_EQ(dialog.suffixLabel()->text(), "g");
  EXPECT_EQ(dialog.fieldLabel()->text(), "Cantidad");
  EXPECT_EQ(dialog.referenceLabel()->text(), "$12.990 / kg");
  EXPECT_EQ(dialog.confirmButton()->text(), "Agregar");
  EXPECT_FALSE(dialog.confirmButton()->isEnabled());
  // The cut title ends in an ellipsis and takes at most two lines, hence one line break at most.
  EXPECT_TRUE(dialog.titleLabel()->text().endsWith(QStringLiteral("…")));
  EXPECT_LE(dialog.titleLabel()->text().count('\n'), 1);

  // 250 g over 1000 is 0.25 kg. At 12990 pesos that is 3247.5, cut to 3247 whole pesos, so the
  // total is 324700 cents and not 324750.
  type(&dialog, "250");
  EXPECT_EQ(dialog.value(), 0.25);
  EXPECT_FALSE(dialog.totalRow()->isHidden());
  EXPECT_EQ(dialog.totalCents(), 324700);  // trunc(0.25 x 12990) pesos
  EXPECT_EQ(dialog.totalLabel()->text(), "$3.247");
  EXPECT_TRUE(dialog.confirmButton()->isEnabled());
  QTest::keyClick(dialog.field(), Qt::Key_Return);
  EXPECT_EQ(confirmed, QList<double>{0.25});
}

TEST_F(QuantityDialogsTest, ZeroOrNoNumberDisablesAndHidesTheTotal) {
  WeightInputDialog dialog(cheese(), [this](double v) { confirmed << v; }, std::nullopt);
  // Zero and text without a number are treated as an entry not finished yet: no error is shown.
  // Return is pressed each time to prove that the key can't get round the disabled button.
  for (const QString& text : {QStringLiteral("0"), QStringLiteral("0,0"), QStringLiteral(",")}) {
    type(&dialog, text);
    EXPECT_FALSE(dialog.confirmButton()->isEnabled()) << text.toStdString();
    EXPECT_TRUE(dialog.totalRow()->isHidden()) << text.toStdString();
    EXPECT_TRUE(dialog.errorLabel()->isHidden()) << text.toStdString();
    QTest::keyClick(dialog.field(), Qt::Key_Return);
  }
  EXPECT_TRUE(confirmed.isEmpty());
  // The field takes only digits and separators.
  type(&dialog, "1a,5");
  EXPECT_EQ(dialog.field()->text(), "1,5");
  // The letter is dropped, leaving 1.5 g, which is 0.0015 kg.
  EXPECT_EQ(dialog.value(), 0.0015);
}

TEST_F(QuantityDialogsTest, AValueThatMakesAZeroPriceOrPassesTheLinesLimitIsRefusedWithItsMessage) {
  ProductEntity cheap = cheese(std::nullopt, "kg");
  cheap.unitPriceCents = 199000;  // $1.990 per kg, typed in kg
  ProductEntity dear = cheese(std::nullopt, "kg");
  dear.unitPriceCents = 10'000'000'000'000;  // $100.000.000.000 per kg: at most 100 kg on one line
  ServiceEntity court;
  court.name = "Cancha";
  court.unitPriceCents = 1500000;
  const QString tooSmall = QStringLiteral("La cantidad es muy pequeña: la línea quedaría en $0.");
  struct Case {
    const char* name;
    std::function<QuantityInputDialog*()> open;
    QString text;
    QString message;
  };
  // Owns the dialogs until the test ends. Growing the vector moves the unique_ptrs but not the
  // dialogs, so the raw pointers handed out stay valid.
  std::vector<std::unique_ptr<QuantityInputDialog>> dialogs;
  auto weight = [&](const ProductEntity& p) {
    // The product is copied into the opener, which runs later in the loop, when a temporary such
    // as cheese() no longer exists.
    return [&, p] {
      dialogs.push_back(std::make_unique<WeightInputDialog>(p, [this](double v) { confirmed << v; }));
      return dialogs.back().get();
    };
  };
  auto hours = [&] {
    dialogs.push_back(std::make_unique<ServiceHoursInputDialog>(court, [this](double v) { confirmed << v; }));
    return dialogs.back().get();
  };
  // 0,0001 kg at 1990 pesos is 0.199, which cuts to zero. The gram case is 99999.999 kg, over the
  // 99999 kg limit, and its message turns that limit into 99999000 g. For the dear product the
  // total decides first: 100 kg comes to 1e15 cents and 101 kg is refused. Forty nines get the
  // maximum message, whereas a lone comma in the test above gets none.
  const Case cases[] = {
      {"a zero-price line", weight(cheap), "0,0001", tooSmall},
      {"more than a line holds", weight(cheap), "999999999", "La cantidad máxima por línea es 99999 kg"},
      {"beyond any double", weight(cheap), QString(40, QLatin1Char('9')), "La cantidad máxima por línea es 99999 kg"},
      {"in grams", weight(cheese()), "99999999", "La cantidad máxima por línea es 99999000 g"},
      {"a gross past the limit", weight(dear), "101", "La cantidad máxima por línea es 100 kg"},
      {"hours", hours, "100000", "La cantidad máxima por línea es 99999 hora"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuantityInputDialog* dialog = c.open();
    type(dialog, c.text);
    EXPECT_FALSE(dialog->confirmButton()->isEnabled());
    EXPECT_TRUE(dialog->totalRow()->isHidden());
    EXPECT_FALSE(dialog->errorLabel()->isHidden());
    EXPECT_EQ(dialog->errorLabel()->text(), c.message);
    QTest::keyClick(dialog->field(), Qt::Key_Return);
    // The same dialog must recover from a refusal. Return isn't pressed again, so the list checked
    // at the end stays empty only if every refused value was really held back.
    type(dialog, "2");
    EXPECT_TRUE(dialog->errorLabel()->isHidden());
    EXPECT_TRUE(dialog->confirmButton()->isEnabled());
  }
  EXPECT_TRUE(confirmed.isEmpty());
}

// The minimum is stored in the price's unit and shown in the entry unit: 0.2 kg reads as 200 g.
// Unlike a value past the limit, one below the minimum keeps its total visible while the button is
// off.
TEST_F(QuantityDialogsTest, TheMinimumIsShownInEntryUnitsAndAnEqualValuePasses) {
  WeightInputDialog dialog(cheese(0.2), [this](double v) { confirmed << v; });
  EXPECT_EQ(dialog.field()->placeholderText(), "Mínimo 200 g");
  type(&dialog, "150");
  EXPECT_FALSE(dialog.confirmButton()->isEnabled());
  EXPECT_FALSE(dialog.errorLabel()->isHidden());
  EXPECT_EQ(dialog.errorLabel()->text(), "La cantidad mínima es 200 g");
  EXPECT_FALSE(dialog.totalRow()->isHidden());  // the total still shows
  type(&dialog, "200");
  EXPECT_TRUE(dialog.confirmButton()->isEnabled());
  EXPECT_TRUE(dialog.errorLabel()->isHidden());
  // A minimum of 0 counts as none.
  WeightInputDialog free(cheese(0.0), nullptr);
  EXPECT_EQ(free.field()->placeholderText(), "");
  // 1 g costs 12.99 pesos, cut to 12, so the zero-price rule doesn't interfere here.
  type(&free, "1");
  EXPECT_TRUE(free.confirmButton()->isEnabled());
}

TEST_F(QuantityDialogsTest, AnEditStartsFromTheLineSelectedAndReadsActualizar) {
  // A starting value turns the dialog into an edit. 0.5 kg is shown as 500 g and selected, so the
  // first key typed replaces it.
  WeightInputDialog dialog(cheese(), nullptr, 0.5);
  EXPECT_EQ(dialog.field()->text(), "500");
  EXPECT_EQ(dialog.field()->selectedText(), "500");
  EXPECT_EQ(dialog.confirmButton()->text(), "Actualizar");
  // kg sold by kg: typed in kg; an unknown unit is typed as is.
  WeightInputDialog kilos(cheese(std::nullopt, "kg"), nullptr, 1.25);
  EXPECT_EQ(kilos.field()->text(), "1,25");
  ProductEntity boxes = cheese();
  // No conversion applies between caja and the sale unit g, so the factor is 1 and the suffix
  // comes from the price unit.
  boxes.priceUnit = "caja";
  WeightInputDialog other(boxes, nullptr);
  EXPECT_EQ(other.entry(), (EntryUnit{1, "caja"}));
  EXPECT_EQ(other.suffixLabel()->text(), "caja");
}

TEST_F(QuantityDialogsTest, HoursDialogUsesHoursAndItsOwnTexts) {
  ServiceEntity court;
  court.name = "Arriendo de cancha";
  court.unitPriceCents = 1500000;
  court.pricingMode = "hourly";
  court.minDurationHours = 1.5;
  ServiceHoursInputDialog dialog(court, [this](double v) { confirmed << v; }, 2.0);
  EXPECT_EQ(dialog.fieldLabel()->text(), "Horas");
  EXPECT_EQ(dialog.suffixLabel()->text(), "hora");
  EXPECT_EQ(dialog.referenceLabel()->text(), "$15.000 / hora");
  // The minimum is written with a point here, while a quantity put in the field uses a comma, as
  // in 1,25 above.
  EXPECT_EQ(dialog.field()->placeholderText(), "Mínimo 1.5 hora(s)");
  EXPECT_EQ(dialog.field()->text(), "2");
  type(&dialog, "1");
  EXPECT_EQ(dialog.errorLabel()->text(), "El mínimo es 1.5 hora(s)");
  EXPECT_FALSE(dialog.errorLabel()->isHidden());
  type(&dialog, "2,5");
  // 2.5 hours at 15000 pesos is 37500 pesos, or 3750000 cents.
  EXPECT_EQ(dialog.totalCents(), 3750000);
  dialog.confirm();
  EXPECT_EQ(confirmed, QList<double>{2.5});
}

TEST_F(QuantityDialogsTest, OpenedOverTheWindowConfirmOrCancelCloseIt) {
  // The future gives the answer later, so events are flushed first to let the dialog open and take
  // the focus, and waitUntil runs until the answer arrives.
  QFuture<bool> added = showWeightInputDialog(window.get(), cheese(), [this](double v) { confirmed << v; });
  flushEvents();
  auto* dialog = shown<WeightInputDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->field()->hasFocus());
  QTest::keyClicks(dialog->field(), "500");
  QTest::keyClick(dialog->field(), Qt::Key_Enter);
  ASSERT_TRUE(waitUntil([&] { return added.isFinished(); }));
  EXPECT_TRUE(added.result());
  EXPECT_EQ(confirmed, QList<double>{0.5});

  QFuture<bool> cancelled = showWeightInputDialog(window.get(), cheese(), [this](double v) { confirmed << v; }, 0.5);
  flushEvents();
  // Looked up again because this is a new dialog; the pointer from the first opening must not be
  // used after it closed.
  dialog = shown<WeightInputDialog>();
  ASSERT_NE(dialog, nullptr);
  dialog->cancelButton()->click();
  ASSERT_TRUE(waitUntil([&] { return cancelled.isFinished(); }));
  EXPECT_FALSE(cancelled.result());
  // Still the single value from the first dialog: cancelling answers false and doesn't run the
  // callback, even though the field started with a valid 0.5.
  EXPECT_EQ(confirmed, QList<double>{0.5});
}

}  // namespace
}  // namespace morvia
