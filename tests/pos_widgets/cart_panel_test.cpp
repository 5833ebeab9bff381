// The cart panel over a real sale notifier: the cursor held by line id, the keys, the
// undo of the last removal (never across sales), the 900 ms highlight and the table
// form.
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/pos/presentation/widgets/cart_item_row.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/quantity_dialogs.h"
#include "pos_widgets_fixture.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {
namespace {

using test::flushEvents;
using test::waitUntil;

// Puts a panel on the real notifier, so each test sees the cart the way the screen would. The
// clock is moved by hand, and the panel's requests to edit or void are only recorded.
class CartPanelTest : public test::PosWidgetsTest {
 protected:
  // The base class comes first because it provides the window and the scope the panel is built on.
  void SetUp() override {
    PosWidgetsTest::SetUp();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel starts in compact form. Its two callbacks change nothing in the cart, so any
    // change a test sees came from the panel or the notifier.
    panel = new CartPanel(scope,
                          {.tableMode = false,
                           .wide = true,
                           .onEditWeight = [this](int index) { edited << index; },
                           .onVoidSale = [this](int64_t count) { voided << count; }},
                          window.get());
    layout->addWidget(panel);
    flushEvents();
  }
  // A key routed by the screen, then the notifier's work done.
  bool press(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString(),
             bool repeat = false, bool searchEmpty = true) {
    const QKeyEvent event = key(k, modifiers, text, repeat);
    // The key goes straight to the panel, so no widget needs focus. The result says whether the
    // panel claimed the key, which can be true even when the cart stays as it was.
    const bool used = panel->handleKey(event, searchEmpty);
    settleCart();
    return used;
  }
  // Lets the notifier finish the work a key started (its operations run in order, so a
  // later one finishing means the earlier ones did), then the panel's continuations.
  void settleCart() {
    flushEvents();
    // Setting no customer leaves the lines alone; it serves only as the last operation to wait
    // for.
    db::test::get(pos().setCustomer(std::nullopt));
    // Several passes are made because a continuation handled in one may post work for the next.
    for (int i = 0; i < 3; ++i) flushEvents();
  }
  // Lists product ids in cart order. It reads the product of every line, so it must not be used
  // with service lines in the cart.
  QStringList names() const {
    QStringList out;
    for (const auto& line : notifier_->state().items) out << line.product->id;
    return out;
  }
  QString cursorName() const {
    const int i = panel->cursorIndex();
    // The index is looked up in the current items, so call this after the cart has settled.
    return i < 0 ? QString() : notifier_->state().items[i].product->id;
  }

  CartPanel* panel = nullptr;
  QList<int> edited;
  QList<int64_t> voided;
};

// An empty cart squeezed by what the screen shows above it (a pending document at
// 1024x700) drops its icon rather than drawing its texts over it; given room, the icon
// comes back.
TEST_F(CartPanelTest, AnEmptyCartWithoutRoomForItsIconShowsOnlyItsTexts) {
  QLabel* icon = panel->findChild<QLabel*>(QStringLiteral("PosCartEmptyIcon"));
  ASSERT_NE(icon, nullptr);
  QLabel* title = nullptr;
  for (QLabel* label : panel->findChildren<QLabel*>())
    if (label->text() == QStringLiteral("Carrito vacío")) title = label;
  ASSERT_NE(title, nullptr);
  // The short height sits between two tall ones so that the icon has to disappear and then return,
  // not just start out right.
  for (const auto& [height, iconShown] : {std::pair{600, true}, std::pair{120, false}, std::pair{700, true}}) {
    window->resize(420, height);
    window->show();
    flushEvents();
    EXPECT_EQ(icon->isVisible(), iconShown) << "at " << height;
    if (icon->isVisible()) {
      EXPECT_LE(icon->geometry().bottom(), title->geometry().top()) << "the title runs over the icon at " << height;
    }
  }
}

// Three different products give three lines, each taking the cursor as it arrives. The flash is
// compared by the line's drift id, which stays right when indexes shift.
TEST_F(CartPanelTest, ANewLineOrAnIncreaseTakesTheCursorAndFlashesFor900Ms) {
  addUnits("a", 100000);
  addUnits("b", 200000);
  addUnits("c", 300000);
  EXPECT_EQ(cursorName(), "c");
  EXPECT_EQ(panel->flashId(), pos().state().itemDriftIds[2]);

  addUnits("a", 100000);  // already a unit line: its quantity grows
  // The grown line keeps its place; only the cursor moves to it.
  EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(cursorName(), "a");
  EXPECT_EQ(panel->flashId(), pos().state().itemDriftIds[0]);
  EXPECT_TRUE(panel->rows()[0]->data().flash);
  EXPECT_TRUE(panel->rows()[0]->data().selected);

  // Stopping one millisecond early and then adding it pins the end of the flash to exactly 900 ms.
  clock_->advance(899);
  EXPECT_TRUE(panel->flashId().has_value());
  clock_->advance(1);
  EXPECT_FALSE(panel->flashId().has_value());
  EXPECT_FALSE(panel->rows()[0]->data().flash);
  // Only the highlight ends; the cursor stays on the line.
  EXPECT_TRUE(panel->rows()[0]->data().selected);
}

// The highlight holds its full colour for the whole flash time and only then fades to the cursor
// colour, since the line is still current. Events are flushed after each clock step so the row can
// take up its new colour before it is read.
TEST_F(CartPanelTest, TheHighlightFadesOnTheClockAndSettlesOnTheCursorColour) {
  addUnits("a", 100000);
  CartItemRow* row = panel->rows()[0];
  const ColorScheme colors = AppTheme::of(row).colors;
  EXPECT_EQ(row->shownBackground(), colors.primaryContainer);

  clock_->advance(CartPanel::kFlashMs);
  flushEvents();
  EXPECT_EQ(row->shownBackground(), colors.primaryContainer) << "the fade starts from the highlight";
  // The fade is advanced in two equal halves, which add up to the full duration as long as the
  // constant is even.
  clock_->advance(CartItemRow::kColorAnimationMs / 2);
  flushEvents();
  EXPECT_NE(row->shownBackground(), colors.primaryContainer);
  EXPECT_NE(row->shownBackground(), colors.focusOverlay) << "half way through on the clock, however long real time took";
  clock_->advance(CartItemRow::kColorAnimationMs / 2);
  flushEvents();
  EXPECT_EQ(row->shownBackground(), colors.focusOverlay);
}

TEST_F(CartPanelTest, AWeightChangeOrADecreaseMovesNothing) {
  addWeighed("w", 199000, 0.5);
  addUnits("a", 100000, 3);
  ASSERT_EQ(cursorName(), "a");
  // Adding the lines started a flash of its own. It has to run out first, or the last check could
  // not tell it from a new one.
  clock_->advance(900);
  // The weight goes up on the line without the cursor and the quantity goes down on the one with
  // it; neither counts as an increase that draws attention.
  db::test::get(pos().updateWeightAt(0, 0.75));
  db::test::get(pos().updateQuantity("a", 2));
  flushEvents();
  EXPECT_EQ(cursorName(), "a");
  EXPECT_FALSE(panel->flashId().has_value());
}

TEST_F(CartPanelTest, ArrowsMoveTheCursorWithinTheLinesAndTheCursorFollowsItsLine) {
  addUnits("a", 100000);
  addUnits("b", 100000);
  addUnits("c", 100000);
  // The cursor starts on c, the last line added: c to b, b to a, then a again. The key counts as
  // used even when there is nowhere to go.
  EXPECT_TRUE(press(Qt::Key_Up));
  EXPECT_TRUE(press(Qt::Key_Up));
  EXPECT_TRUE(press(Qt::Key_Up));  // held at the first line
  EXPECT_EQ(cursorName(), "a");
  EXPECT_TRUE(press(Qt::Key_Down));
  EXPECT_EQ(cursorName(), "b");
  // Another line going away leaves the cursor on its own line.
  db::test::get(pos().removeItemAt(0));
  flushEvents();
  // With a gone, b moved from index 1 to index 0. A cursor held by index would now be on c.
  EXPECT_EQ(cursorName(), "b");
  // The arrows act whatever the code field holds.
  EXPECT_TRUE(press(Qt::Key_Down, Qt::NoModifier, QString(), false, /*searchEmpty=*/false));
  EXPECT_EQ(cursorName(), "c");
}

// The index survives when the line does not. Removing b at index 1 leaves c there; removing c
// leaves nothing at 1, so the cursor drops to the new last line, a, at 0. With no lines left there
// is no id and the index is -1.
TEST_F(CartPanelTest, RemovingTheCursorLineFallsBackToTheLineNowAtItsIndex) {
  addUnits("a", 100000);
  addUnits("b", 100000);
  addUnits("c", 100000);
  press(Qt::Key_Up);  // b
  ASSERT_EQ(cursorName(), "b");
  EXPECT_TRUE(press(Qt::Key_Delete));
  EXPECT_EQ(names(), (QStringList{"a", "c"}));
  EXPECT_EQ(cursorName(), "c");
  EXPECT_TRUE(press(Qt::Key_Delete));  // the last line: the new last line
  EXPECT_EQ(names(), (QStringList{"a"}));
  EXPECT_EQ(cursorName(), "a");
  EXPECT_TRUE(press(Qt::Key_Delete));
  EXPECT_TRUE(pos().state().items.isEmpty());
  EXPECT_FALSE(panel->cursorId().has_value());
  EXPECT_EQ(panel->cursorIndex(), -1);
}

TEST_F(CartPanelTest, RemovalOffersUndoAndOnlyTheLastRemovalComesBack) {
  addUnits("a", 100000);
  addUnits("b", 100000);
  addUnits("c", 100000);
  press(Qt::Key_Delete);  // c
  SnackBar* snack = SnackBar::current(panel);
  ASSERT_NE(snack, nullptr);
  EXPECT_EQ(snack->text(), "Producto c quitado (Ctrl+Z deshace)");
  ASSERT_NE(snack->actionButton(), nullptr);
  EXPECT_EQ(snack->actionButton()->text(), "Deshacer");
  // This second removal replaces the first as the one undo can bring back, so c is lost for good.
  press(Qt::Key_Delete);  // b
  EXPECT_EQ(names(), (QStringList{"a"}));

  EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(names(), (QStringList{"a", "b"}));
  // Undoing by key also takes down the message that offered it.
  EXPECT_EQ(SnackBar::current(panel), nullptr);
  EXPECT_FALSE(press(Qt::Key_Z, Qt::ControlModifier));  // nothing left to undo
  EXPECT_EQ(names(), (QStringList{"a", "b"}));
}

// The whole line is restored, quantity included: two units were removed at once and two return.
TEST_F(CartPanelTest, UndoWorksOnAnEmptiedCartAndThroughTheSnackBarAction) {
  addUnits("a", 100000, 2);
  press(Qt::Key_Delete);
  ASSERT_TRUE(pos().state().items.isEmpty());
  // Refusing the key leaves it free for another use on the screen.
  EXPECT_FALSE(press(Qt::Key_Up));  // no lines: the cart keys are not used
  SnackBar* snack = SnackBar::current(panel);
  ASSERT_NE(snack, nullptr);
  snack->actionButton()->click();
  settleCart();
  ASSERT_EQ(names(), (QStringList{"a"}));
  EXPECT_EQ(pos().state().items[0].quantity, 2);
}

TEST_F(CartPanelTest, UndoIsForgottenWhenAnotherSaleBecomesActive) {
  addUnits("a", 100000);
  addUnits("b", 100000);
  press(Qt::Key_Delete);  // b, of the first sale
  ASSERT_TRUE(panel->canUndo());
  // The id is saved before voiding, as the state moves on to another sale afterwards.
  const auto firstSale = pos().state().activeSaleId;
  db::test::get(pos().voidSale());
  flushEvents();
  EXPECT_FALSE(panel->canUndo());
  addUnits("c", 100000);
  // Makes sure a different sale really is active; otherwise the refused undo below would prove
  // nothing.
  ASSERT_NE(pos().state().activeSaleId, firstSale);
  EXPECT_FALSE(press(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(names(), (QStringList{"c"}));
}

// The removed line goes back to its old index and not to the end: b was at 1, so a, c becomes a,
// b, c.
TEST_F(CartPanelTest, UndoSurvivesChangesMadeElsewhereInTheSameSale) {
  addUnits("a", 100000);
  addUnits("b", 100000);
  press(Qt::Key_Delete);  // b
  addUnits("c", 100000);
  EXPECT_TRUE(panel->canUndo());
  EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier));
  EXPECT_EQ(names(), (QStringList{"a", "b", "c"}));
}

TEST_F(CartPanelTest, QuantityKeysActOnUnitLinesOnly) {
  addWeighed("w", 199000, 0.5);
  addUnits("a", 100000, 2);
  // "+" and "-" typed or on the keypad change a unit line.
  press(Qt::Key_Plus, Qt::NoModifier, "+");
  // The cursor is on a, the last line added, so 2 becomes 3 and the keypad minus below takes it
  // back to 2.
  EXPECT_EQ(pos().state().items[1].quantity, 3);
  press(Qt::Key_Minus, Qt::KeypadModifier, "-");
  EXPECT_EQ(pos().state().items[1].quantity, 2);
  press(Qt::Key_Asterisk, Qt::NoModifier, "*");  // a unit line has no weight to edit
  EXPECT_TRUE(edited.isEmpty());
  // On the weighed line "+" does nothing and "*" opens its editor.
  press(Qt::Key_Up);
  ASSERT_EQ(cursorName(), "w");
  // The panel claims the key although the weighed line ignores it, so the "+" does not end up in
  // the code field.
  EXPECT_TRUE(press(Qt::Key_Plus, Qt::NoModifier, "+"));
  EXPECT_EQ(pos().state().items[0].weightQty, 0.5);
  EXPECT_EQ(pos().state().items[0].quantity, 1);
  EXPECT_TRUE(press(Qt::Key_Asterisk, Qt::KeypadModifier, "*"));
  // The callback gets the line's index in the cart, 0 for w.
  EXPECT_EQ(edited, QList<int>{0});
  // With text in the code field these keys belong to the field.
  EXPECT_FALSE(press(Qt::Key_Plus, Qt::NoModifier, "+", false, /*searchEmpty=*/false));
  EXPECT_FALSE(press(Qt::Key_Delete, Qt::NoModifier, QString(), false, /*searchEmpty=*/false));
  EXPECT_EQ(pos().state().items.size(), 2);
}

// A minus key on a single unit takes the same path as Delete and can be undone, while the row's
// button only tells the notifier, which keeps nothing for the panel to restore.
TEST_F(CartPanelTest, MinusAtOneRemovesWithUndoButTheRowButtonRemovesWithout) {
  addUnits("a", 100000);
  addUnits("b", 100000);
  press(Qt::Key_Minus, Qt::NoModifier, "-");  // b at quantity 1
  EXPECT_EQ(names(), (QStringList{"a"}));
  EXPECT_TRUE(panel->canUndo());
  press(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(names(), (QStringList{"a", "b"}));

  // The row's own minus button goes straight to the notifier.
  panel->rows()[0]->decrementButton()->click();
  settleCart();
  EXPECT_EQ(names(), (QStringList{"b"}));
  // The undo above used up the remembered removal of b, and the button's removal of a was never
  // remembered.
  EXPECT_FALSE(panel->canUndo());
}

// Deleting c leaves two units of a and one of b. The repeated presses are claimed but remove
// nothing, so holding the key down cannot empty the cart.
TEST_F(CartPanelTest, HoldingDeleteRemovesOneLineAndControlDeleteAsksToVoid) {
  addUnits("a", 100000, 2);
  addUnits("b", 100000);
  addUnits("c", 100000);
  EXPECT_TRUE(press(Qt::Key_Delete));
  EXPECT_TRUE(press(Qt::Key_Delete, Qt::NoModifier, QString(), /*repeat=*/true));
  EXPECT_TRUE(press(Qt::Key_Delete, Qt::NoModifier, QString(), /*repeat=*/true));
  EXPECT_EQ(names(), (QStringList{"a", "b"}));
  EXPECT_TRUE(voided.isEmpty());
  EXPECT_TRUE(press(Qt::Key_Delete, Qt::ControlModifier));
  // The count is in units and not in lines: 2 + 1 = 3 with two lines in the cart.
  EXPECT_EQ(voided, QList<int64_t>{3});
  // The panel only asks for the void; the lines stay until the owner of the callback acts.
  EXPECT_EQ(names(), (QStringList{"a", "b"}));
  panel->voidButton()->click();
  // The button makes the same request as the keys, with the same count.
  EXPECT_EQ(voided, (QList<int64_t>{3, 3}));
  // Backspace is not a cart key.
  EXPECT_FALSE(press(Qt::Key_Backspace));
}

TEST_F(CartPanelTest, HeaderCountFooterAndTableFormFollowTheWidthAndTheMode) {
  EXPECT_TRUE(panel->emptyView()->isVisible());
  EXPECT_FALSE(panel->voidButton()->isVisible());
  addUnits("a", 100000);
  EXPECT_TRUE(panel->countLabel()->isVisible());
  // One unit takes the singular; the static text helpers below cover the plurals without filling a
  // cart.
  EXPECT_EQ(panel->countLabel()->text(), "· 1 producto");
  EXPECT_TRUE(panel->voidButton()->isVisible());
  EXPECT_EQ(CartPanel::countText(3), "· 3 productos");
  EXPECT_EQ(CartPanel::footerText(1, 1), "1 línea · 1 unidad");
  EXPECT_EQ(CartPanel::footerText(2, 5), "2 líneas · 5 unidades");

  // Table form needs both the mode and enough width. The layout has no margins, so the panel is as
  // wide as the window: 700 is enough and 659 is not, even with the mode still on.
  EXPECT_FALSE(panel->isTableForm());
  panel->setTableMode(true);
  window->resize(700, 600);
  flushEvents();
  EXPECT_TRUE(panel->isTableForm());
  // In table form the footer carries the count, so the one in the header is hidden.
  EXPECT_FALSE(panel->countLabel()->isVisible());
  EXPECT_TRUE(panel->tableHeader()->isVisible());
  EXPECT_EQ(panel->footerLabel()->text(), "1 línea · 1 unidad");
  EXPECT_TRUE(panel->rows()[0]->data().table);
  window->resize(659, 600);
  flushEvents();
  EXPECT_FALSE(panel->isTableForm());
  EXPECT_FALSE(panel->tableHeader()->isVisible());
  EXPECT_FALSE(panel->footerLabel()->isVisible());
  EXPECT_FALSE(panel->rows()[0]->data().table);
}

TEST_F(CartPanelTest, PromotionLabelsJoinThePromotionsTouchingALine) {
  PosState state;
  AppliedPromotion first;
  first.name = "2x1";
  first.lines = {{0, {}}, {2, {}}};
  AppliedPromotion second;
  second.name = "Lunes";
  second.lines = {{2, {}}};
  state.promotions.applied = {first, second};
  EXPECT_EQ(CartPanel::promoLabel(state, 0), QString("2x1"));
  EXPECT_EQ(CartPanel::promoLabel(state, 1), std::nullopt);
  EXPECT_EQ(CartPanel::promoLabel(state, 2), QString("2x1, Lunes"));
}

TEST_F(CartPanelTest, OneLineNeverScrollsAndTheLastOfManyScrollsToTheEnd) {
  // The window is low so that eight lines cannot fit and the scroll bar gets a range.
  window->resize(600, 300);
  addUnits("a", 100000);
  press(Qt::Key_Down);
  EXPECT_EQ(panel->scrollTarget(), 0);
  for (const char* id : {"b", "c", "d", "e", "f", "g", "h"}) addUnits(id, 100000);
  flushEvents();
  // The range is read only after the flush, when the layout has made room for the new rows.
  const int max = panel->scrollArea()->verticalScrollBar()->maximum();
  ASSERT_GT(max, 0);
  // The target is set at once while the bar itself travels there on the clock, so the two are
  // checked separately.
  EXPECT_EQ(panel->scrollTarget(), max);
  clock_->advance(CartPanel::kScrollMs);
  EXPECT_EQ(panel->scrollArea()->verticalScrollBar()->value(), max) << "the scroll lands on the clock";
  // Seven presses reach the first of eight lines and the eighth is held there.
  for (int i = 0; i < 8; ++i) press(Qt::Key_Up);
  // The first of eight lines aims at an eighth of the range and not at the top, just as the last
  // aims at the whole of it. With a range of 400 that would be 50 and 400.
  EXPECT_EQ(panel->scrollTarget(), max / 8);
  clock_->advance(CartPanel::kScrollMs);
  EXPECT_EQ(panel->scrollArea()->verticalScrollBar()->value(), max / 8);
}

TEST_F(CartPanelTest, EditingALineOpensTheDialogOfItsKindWithItsQuantity) {
  addWeighed("w", 199000, 0.5);
  bool closed = false;
  editCartLineQuantity(window.get(), posShared, 0, [&] { closed = true; }, {});
  flushEvents();
  // The dialog is looked for under the window first and then in the open overlays, so the test
  // does not depend on which of them holds it.
  auto* dialog = window->window()->findChild<WeightInputDialog*>();
  if (!dialog) {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if (auto* d = overlay->findChild<WeightInputDialog*>()) dialog = d;
  }
  ASSERT_NE(dialog, nullptr);
  // The field works in thousandths of the stored quantity: 0.5 is offered as 500, and typing 750
  // stores 0.75.
  EXPECT_EQ(dialog->field()->text(), "500");
  dialog->field()->setText("750");
  dialog->confirmButton()->click();
  // The dialog's closing is reported later, through the callback; the cart is read only after that
  // and after the notifier has settled.
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  settleCart();
  EXPECT_EQ(pos().state().items[0].weightQty, 0.75);
  // A unit line opens nothing.
  addUnits("a", 100000);
  // The flag is still true from the first dialog and must be cleared for the next check to mean
  // anything.
  closed = false;
  editCartLineQuantity(window.get(), posShared, 1, [&] { closed = true; }, {});
  // For a unit line the callback runs before the call returns, so there is nothing to wait for.
  EXPECT_TRUE(closed);
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
}

}  // namespace
}  // namespace morvia
