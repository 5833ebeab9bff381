// The selling screen on the offscreen platform: layouts at the width thresholds, the
// function keys and the help, the actions menu, the status chips, the key routing to
// the cart, and the entry page.
#include "core/router/route_table.h"
#include "core/theme/app_theme.h"
#include "core/widgets/drop_shadow.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/overlays.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/snack_bar.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/presentation/providers/cash_providers.h"
#include "features/dte/presentation/widgets/waiting_facturas_panel.h"
#include "features/pos/presentation/pages/pos_catalog_panel.h"
#include "features/pos/presentation/checkout/checkout_totals.h"
#include "features/pos/presentation/pages/pos_entry_page.h"
#include "features/pos/presentation/pages/pos_page_hooks.h"
#include "features/pos/presentation/pages/pos_shortcuts_help.h"
#include "features/pos/presentation/pages/pos_status_chips.h"
#include "features/pos/data/active_sale_local_datasource.h"
#include "features/pos/data/pos_catalog_lookup.h"
#include "features/pos/domain/sale_quantity.h"
#include "features/pos/presentation/providers/pos_available_provider.h"
#include "features/pos/presentation/providers/pos_code_entry.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/pos/presentation/providers/pos_screen_host.h"
#include "features/pos/presentation/widgets/cart_panel.h"
#include "features/pos/presentation/widgets/pos_product_grid.h"
#include "features/pos/presentation/widgets/quantity_dialogs.h"
#include "features/sync/domain/sale_sync_services.h"
#include "pos_page_fixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia {
namespace {

using test::await;
using test::failureOf;
using test::flushEvents;
using test::waitUntil;

class PosPageTest : public test::PosPageFixture {};

TEST(PosPageLayoutRules, WidthsDecideTheLayoutAndTheCards) {
  struct Case {
    int width;
    PosLayout layout;
    PosBodyMode mode;
  };
  const Case modes[] = {
      {700, PosLayout::market, PosBodyMode::narrow},   {701, PosLayout::market, PosBodyMode::marketWide},
      {700, PosLayout::cafe, PosBodyMode::narrow},     {701, PosLayout::cafe, PosBodyMode::cafeWide},
      {1440, PosLayout::cafe, PosBodyMode::cafeWide},  {320, PosLayout::market, PosBodyMode::narrow},
  };
  for (const auto& c : modes) EXPECT_EQ(posBodyModeFor(c.width, c.layout), c.mode) << c.width;
  EXPECT_EQ(posCartCardWidth(1200), 500);
  EXPECT_EQ(posCartCardWidth(900), 450);
  EXPECT_EQ(posCheckoutCardWidth(1000), 450);
  EXPECT_EQ(posCheckoutCardWidth(1400), 520);
}

TEST_F(PosPageTest, TheLayoutFollowsTheWindowAndTheOrganisationsChoice) {
  seedMany(3);
  auto& p = open(QSize(1200, 700));
  EXPECT_EQ(p.bodyMode(), PosBodyMode::cafeWide);
  ASSERT_TRUE(p.cartCard());
  EXPECT_EQ(p.cartCard()->width(), 500);
  EXPECT_TRUE(p.catalogPanel()->isWide());
  EXPECT_FALSE(p.embeddedCheckout());

  window->resize(700, 700);
  ASSERT_TRUE(waitUntil([&] { return p.body()->width() == 700; }));
  EXPECT_EQ(p.bodyMode(), PosBodyMode::narrow);
  EXPECT_FALSE(p.catalogPanel()->isWide());

  sellingSettings("products", "market");
  ASSERT_TRUE(waitUntil([&] { return p.bodyMode() == PosBodyMode::narrow; }));
  EXPECT_FALSE(p.embeddedCheckout()) << "exactly 700 is narrow, also for the market layout";
  window->resize(701, 700);
  ASSERT_TRUE(waitUntil([&] { return p.bodyMode() == PosBodyMode::marketWide; }));
  EXPECT_TRUE(p.embeddedCheckout());
  EXPECT_TRUE(p.cartPanel()->tableMode());
  window->resize(1000, 700);
  ASSERT_TRUE(waitUntil([&] { return p.checkoutCard() && p.checkoutCard()->width() == 450; }));
  window->resize(1400, 700);
  ASSERT_TRUE(waitUntil([&] { return p.checkoutCard()->width() == 520; }));

  // Back to cafe: the embedded checkout goes, the code field keeps working.
  sellingSettings("products", "cafe");
  ASSERT_TRUE(waitUntil([&] { return p.bodyMode() == PosBodyMode::cafeWide; }));
  EXPECT_FALSE(p.embeddedCheckout());
  addBySku("SKU2");
  EXPECT_EQ(pos().state().items.size(), 1);
}

DropShadow* shadowOf(const QWidget* target) {
  for (DropShadow* shadow : target->parentWidget()->findChildren<DropShadow*>(QString(), Qt::FindDirectChildrenOnly))
    if (shadow->target() == target) return shadow;
  return nullptr;
}

// The cards' shadows are widgets of their own beside them: a graphics effect would draw
// the cart (and the selected category) again through an offscreen blur on every change
// of a line or of the totals.
TEST_F(PosPageTest, ShadowsAreDrawnBesideTheCardsNotThroughAGraphicsEffect) {
  seedMany(3);
  for (const char* layout : {"cafe", "market"}) {
    sellingSettings("products", layout);
    auto& p = open(QSize(1200, 700));
    ASSERT_TRUE(waitUntil([&] { return p.bodyMode() != PosBodyMode::narrow && (p.checkoutCard() || p.cartCard()); }));
    for (const QWidget* w : p.findChildren<QWidget*>())
      EXPECT_EQ(qobject_cast<QGraphicsDropShadowEffect*>(w->graphicsEffect()), nullptr) << w->metaObject()->className();
    for (const QWidget* card : {static_cast<const QWidget*>(p.cartCard()), static_cast<const QWidget*>(p.checkoutCard())}) {
      if (!card) continue;
      const DropShadow* shadow = shadowOf(card);
      ASSERT_NE(shadow, nullptr) << layout;
      EXPECT_TRUE(shadow->isVisible());
      EXPECT_TRUE(shadow->geometry().contains(card->geometry()));
    }
    for (const CategoryPill* pill : p.catalogPanel()->categoryBar()->findChildren<CategoryPill*>())
      EXPECT_EQ(shadowOf(pill) != nullptr, pill->isSelected()) << pill->text().toStdString();
    window.reset();
    flushEvents();
  }
}

TEST_F(PosPageTest, TheCategoryBarLinesUpWithTheCodeField) {
  seedMany(3);
  for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
    auto& p = open(size);
    ASSERT_EQ(p.bodyMode(), PosBodyMode::cafeWide);
    auto* bar = p.catalogPanel()->categoryBar();
    ASSERT_TRUE(bar->isVisible());
    const QRect field(p.codeField()->mapTo(&p, QPoint()), p.codeField()->size());
    const int barLeft = bar->mapTo(&p, QPoint()).x() + PosCategoryBar::kSideInset;
    const int barRight = bar->mapTo(&p, QPoint()).x() + bar->width() - PosCategoryBar::kSideInset;
    EXPECT_EQ(barLeft, field.left()) << size.width();
    EXPECT_EQ(barRight, field.left() + field.width()) << size.width();
    window.reset();
    flushEvents();
  }
}

// With nothing to show, the grid's note wraps within the code field's column rather
// than running past it (a label's contents margins did not survive the style sheet).
TEST_F(PosPageTest, TheEmptyGridsNoteStaysWithinTheCodeFieldsColumn) {
  for (const QSize size : {QSize(760, 700), QSize(1024, 700), QSize(1440, 900)}) {
    auto& p = open(size);
    QLabel* note = p.catalogPanel()->emptyLabel();
    ASSERT_TRUE(note->isVisible()) << size.width();
    const QImage ink = note->grab().toImage();
    const QRgb paper = ink.pixel(0, 0);
    int left = ink.width(), right = -1;
    for (int y = 0; y < ink.height(); ++y)
      for (int x = 0; x < ink.width(); ++x)
        if (ink.pixel(x, y) != paper) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left) << "the note is drawn";
    const int field = p.codeField()->mapTo(&p, QPoint()).x();
    const int at = note->mapTo(&p, QPoint()).x();
    EXPECT_GE(at + left, field) << size.width();
    EXPECT_LE(at + right, field + p.codeField()->width()) << size.width();
    window.reset();
    flushEvents();
  }
}

TEST_F(PosPageTest, ACategoryShowsItsProductsAndKeepsThemWhenChosenAgain) {
  seedMany(14);
  auto& p = open(QSize(1440, 900));
  auto* panel = p.catalogPanel();
  // The bar's pills are made again on every change: look them up each time.
  auto pill = [&](const QString& label) -> CategoryPill* {
    for (CategoryPill* candidate : panel->categoryBar()->pills())
      if (candidate->label() == label) return candidate;
    return nullptr;
  };
  const QString dairy = QStringLiteral("Lácteos");
  ASSERT_TRUE(waitUntil([&] { return pill(dairy) && !panel->grid()->cards().isEmpty(); }));
  const auto quick = panel->grid()->cards().size();

  QTest::mouseClick(pill(dairy), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return panel->shownCategory() == dairy && panel->grid()->cards().size() == 7; }));
  QTest::mouseClick(pill(QStringLiteral("Más vendidos")), Qt::LeftButton);
  EXPECT_FALSE(panel->shownCategory());
  EXPECT_EQ(panel->grid()->cards().size(), quick);

  // Chosen again, the category shows what it loaded at once.
  QTest::mouseClick(pill(dairy), Qt::LeftButton);
  EXPECT_EQ(panel->shownCategory(), dairy);
  EXPECT_EQ(panel->grid()->cards().size(), 7);
}

TEST_F(PosPageTest, FunctionKeysHelpAndTooltips) {
  seedMany(2);
  auto& p = open();
  EXPECT_EQ(p.helpButton()->toolTip(), "Atajos de teclado (F1)");
  EXPECT_EQ(p.actionsButton()->toolTip(), "Más acciones (F10)");

  // The help lists every key by section and closes with its focused button.
  const auto& sections = posShortcutSections();
  ASSERT_EQ(sections.size(), 4);
  QStringList names;
  int entries = 0;
  for (const auto& s : sections) {
    names << s.name;
    entries += s.entries.size();
  }
  EXPECT_EQ(names, (QStringList{"Cobro", "Carrito", "Búsqueda de productos y servicios", "General"}));
  EXPECT_EQ(entries, 20);
  EXPECT_EQ(sections[1].entries[3].keys, "+  −");
  QTest::keyClick(p.codeField(), Qt::Key_F1);
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().size() == 1; }));
  auto* help = ModalOverlay::openOverlays().front()->findChild<PosShortcutsHelp*>();
  ASSERT_TRUE(help);
  ASSERT_TRUE(waitUntil([&] { return help->okButton()->hasFocus(); }));
  QTest::keyClick(help->okButton(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty(); }));
  ASSERT_TRUE(waitUntil([&] { return p.codeField()->hasFocus(); }));

  // Esc clears the field; F2 does nothing without the embedded checkout; F3 on an
  // empty cart opens nothing.
  QTest::keyClicks(p.codeField(), "12");
  QTest::keyClick(p.codeField(), Qt::Key_Escape);
  EXPECT_EQ(p.codeField()->text(), "");
  addBySku("SKU1");
  QTest::keyClick(p.codeField(), Qt::Key_F2);
  flushEvents();
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
  ASSERT_FALSE(test::posFailureOf(pos().voidSale()));
  QTest::keyClick(p.codeField(), Qt::Key_F3);
  flushEvents();
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
}

TEST_F(PosPageTest, TheActionsMenuEnablesWhatTheTerminalCanDo) {
  auto& p = open();
  auto* menu = p.buildActionsMenu(false, false);
  QStringList labels;
  QList<bool> enabled;
  for (auto* a : menu->actions()) {
    labels << a->text();
    enabled << a->isEnabled();
  }
  EXPECT_EQ(labels, (QStringList{"Reimprimir última boleta", "Factura manual", "Nota de crédito", "Abrir caja",
                                 "Retiro o ingreso de caja", "Cajas de este terminal"}));
  EXPECT_EQ(enabled, (QList<bool>{false, true, true, true, false, true}));

  // F10 opens it, reading the last sale and the open cash session.
  printer->lastSale = QStringLiteral("s1");
  ASSERT_FALSE(test::posFailureOf(scope.read(cashSessionActionsProvider)->open(QString(), 1'000'000)));
  ASSERT_TRUE(waitUntil([&] {
    const auto s = scope.read(currentCashSessionProvider)->state().valueOrNull();
    return s && s->has_value();
  }));
  QTest::keyClick(p.codeField(), Qt::Key_F10);
  ASSERT_TRUE(waitUntil([&] { return p.actionsMenu() && p.actionsMenu()->isVisible(); }));
  QList<bool> now;
  QStringList openLabels;
  for (auto* a : p.actionsMenu()->actions()) {
    now << a->isEnabled();
    openLabels << a->text();
  }
  EXPECT_EQ(now, (QList<bool>{true, true, true, true, true, true}));
  EXPECT_EQ(openLabels.value(3), "Cerrar caja") << "with the drawer open it closes it";
  p.actionsMenu()->close();

  p.runAction(PosAction::cashHistory);
  EXPECT_EQ(router->location(), "/cash/history");
  p.runAction(PosAction::closeCash);
  EXPECT_EQ(router->location(), "/cash/close");
  p.runAction(PosAction::openCash);
  EXPECT_EQ(router->location(), "/cash/open");
}

TEST_F(PosPageTest, StatusChipsTakeSpaceOnlyWhenTheyHaveSomethingToSay) {
  auto& p = open(QSize(1440, 900));
  EXPECT_FALSE(p.connectionChip()->isVisible());
  EXPECT_FALSE(p.syncChip()->isVisible());
  connectivity->setOnline(false);
  ASSERT_TRUE(waitUntil([&] { return p.connectionChip()->isVisible(); }));
  EXPECT_EQ(p.connectionChip()->text(), "Sin conexión");
  EXPECT_EQ(p.connectionChip()->toolTip(), "El POS sigue vendiendo offline; se sincroniza al volver la conexión.");
  EXPECT_EQ(PosSyncChip::textFor(1), "1 venta por enviar");
  EXPECT_EQ(PosSyncChip::textFor(3), "3 ventas por enviar");

  EXPECT_FALSE(p.printerChip()->hasPrinter());
  EXPECT_EQ(p.printerChip()->toolTip(), "Sin impresora · Configurar una impresora");
  p.printerChip()->setPrinter(PosPrinterInfo{QStringLiteral("TM-T20"), QString()});
  EXPECT_EQ(p.printerChip()->toolTip(), "TM-T20 · Cambiar la impresora del terminal");
  QTest::mouseClick(p.printerChip(), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/settings/peripherals");
}

TEST_F(PosPageTest, CartKeysActFromTheEmptyCodeFieldOnly) {
  seedMany(2);
  auto& p = open();
  addBySku("SKU1");
  addBySku("SKU2");
  ASSERT_EQ(pos().state().items.size(), 2);

  // "+" with the field empty raises the quantity of the marked (last) line.
  QTest::keyClick(p.codeField(), Qt::Key_Plus, Qt::NoModifier);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items[1].quantity == 2; }));
  EXPECT_EQ(p.codeField()->text(), "");

  // With text in the field, "+" is typed.
  QTest::keyClicks(p.codeField(), "ab");
  QTest::keyClick(p.codeField(), Qt::Key_Plus, Qt::NoModifier);
  EXPECT_EQ(p.codeField()->text(), "ab+");
  EXPECT_EQ(pos().state().items[1].quantity, 2);
  QTest::keyClick(p.codeField(), Qt::Key_Escape);

  // Up then Delete removes the first line; Ctrl+Z brings it back.
  QTest::keyClick(p.codeField(), Qt::Key_Up);
  QTest::keyClick(p.codeField(), Qt::Key_Delete);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 1; }));
  // Ctrl+Z undoes once the removal is done and offered for undo.
  ASSERT_TRUE(waitUntil([&] { return SnackBar::current(p.cartPanel()) != nullptr; }));
  QTest::keyClick(p.codeField(), Qt::Key_Z, Qt::ControlModifier);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 2; }));
  EXPECT_EQ(pos().state().items[0].product->id, "p1");
}

// A cart change that fails reaches the cashier on the counter's message line and leaves
// the cart as it was: a quantity over the limit, and a line the database refuses.
TEST_F(PosPageTest, AFailedCartChangeShowsOnTheMessageLine) {
  seedMany(2);
  auto& p = open();
  addBySku("SKU1");
  ASSERT_FALSE(failureOf(pos().updateQuantity(QStringLiteral("p1"), kMaxSaleLineQuantity)));
  const auto errorShown = [&] {
    SnackBar* shown = SnackBar::current(&p);
    return shown && shown->kind() == SnackBarKind::error ? shown : nullptr;
  };

  QTest::keyClick(p.codeField(), Qt::Key_Plus, Qt::NoModifier);
  ASSERT_TRUE(waitUntil([&] { return errorShown(); }));
  EXPECT_EQ(errorShown()->text(), "La cantidad máxima por línea es 2147483647.");
  EXPECT_EQ(pos().state().items[0].quantity, kMaxSaleLineQuantity);
  errorShown()->dismiss();

  exec("CREATE TRIGGER refuse_lines BEFORE INSERT ON local_sale_items BEGIN SELECT RAISE(ABORT, 'disco lleno'); END");
  QTest::keyClicks(p.codeField(), "SKU2");
  QTest::keyClick(p.codeField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return errorShown(); }));
  EXPECT_EQ(errorShown()->text(), "No se pudo actualizar la venta: Error en la base de datos local");
  EXPECT_EQ(pos().state().items.size(), 1) << "the cart stays as it was";
  EXPECT_EQ(p.codeField()->text(), "") << "the field is ready for the next code";
}

// A cart restored from the sale tables keeps what the catalogue knows of each product, so
// editing a restored weighed line still honours the product's minimum.
TEST_F(PosPageTest, ARestoredWeighedLineStillHonoursItsMinimum) {
  seed({test::SeedProduct{.id = "queso", .name = "Queso mantecoso", .priceCents = 1299000, .sku = "QUESO",
                    .saleType = "weight", .priceUnit = "kg"}});
  exec("UPDATE products SET min_sale_qty = 0.5, image_path = 'productos/queso.png' WHERE id = 'queso'");
  // The sale this terminal was building before the program closed: 0.75 kg of it.
  auto sales = scope.read(activeSaleLocalDatasourceProvider);
  const QString sale = await(sales->createSale("d1", std::nullopt, "st1"));
  const auto cheese = await(scope.read(posCatalogLocalDatasourceProvider)->findBySku("QUESO"));
  ASSERT_TRUE(cheese);
  CartItemEntity line;
  line.product = cheese;
  line.weightQty = 0.75;
  ASSERT_FALSE(failureOf(sales->upsertItem(line, sale)));

  auto& p = open();
  ASSERT_TRUE(waitUntil([&] { return pos().state().items.size() == 1; }));
  const ProductEntity& restored = *pos().state().items[0].product;
  EXPECT_EQ(restored.minSaleQty, 0.5);
  EXPECT_EQ(restored.imagePath, "productos/queso.png");

  QTest::keyClick(p.codeField(), Qt::Key_Asterisk);
  WeightInputDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (ModalOverlay* overlay : ModalOverlay::openOverlays())
      if ((dialog = overlay->findChild<WeightInputDialog*>())) return true;
    return false;
  }));
  const auto type = [&](double kg) {
    dialog->field()->selectAll();
    QTest::keyClicks(dialog->field(), QString::number(kg * dialog->entry().factor));
  };
  type(0.3);
  EXPECT_FALSE(dialog->errorLabel()->isHidden());
  EXPECT_TRUE(dialog->errorLabel()->text().startsWith("La cantidad mínima es "));
  QTest::keyClick(dialog->field(), Qt::Key_Return);
  flushEvents();
  EXPECT_EQ(pos().state().items[0].weightQty, 0.75) << "below the minimum nothing is written";
  type(0.6);
  QTest::keyClick(dialog->field(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return pos().state().items[0].weightQty == 0.6; }));
}

// The selling screen is a page of its own, without the modules' menu: its back button is
// the only way out, and it must not take the focus from the code field.
TEST_F(PosPageTest, TheBackButtonLeavesTheScreenWithoutTakingTheFocus) {
  PosPage& p = open();
  ASSERT_TRUE(p.backButton());
  EXPECT_EQ(p.backButton()->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(p.backButton()->toolTip(), "Volver");
  // Opened from the home: back to it.
  router->go(QStringLiteral("/home"));
  router->push(QStringLiteral("/pos"));
  QTest::mouseClick(p.backButton(), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/home");
  EXPECT_FALSE(router->canPop());
  // Opened first (nothing below it): to the home all the same.
  router->go(QStringLiteral("/pos"));
  QTest::mouseClick(p.backButton(), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/home");
}

TEST_F(PosPageTest, TheFolioPromptAnswersFromTheKeyboard) {
  PosPage& p = open();
  // Retry has the keyboard; Shift+Tab moves to "Cobrar igual" and Space presses it.
  auto answer = p.askFolioError({.offline = false, .title = QStringLiteral("Sin folios disponibles"),
                                 .text = QStringLiteral("No quedan folios.")});
  ASSERT_TRUE(waitUntil([] { return !ModalOverlay::openOverlays().isEmpty(); }));
  flushEvents();
  auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->text(), "Reintentar");
  QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
  focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused->text(), "Cobrar igual");
  QTest::keyClick(focused, Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
  EXPECT_EQ(answer.result(), std::optional<FolioErrorAction>(FolioErrorAction::chargeAnyway));
}

// However a tax-document dialog ends, the keyboard is back in the code field, where the
// function keys and the scanner work at once. Each dialog is answered once it holds the
// keyboard, as a cashier answers what is on screen: a key sent to a dialog whose window
// is not active yet closes it before it ever took the keyboard, and the window below is
// then never given it back.
TEST_F(PosPageTest, TheKeyboardComesBackToTheCodeFieldAfterTheInvoiceDialogs) {
  auto hooks = std::make_shared<PosPageHooks>();
  int previews = 0;
  auto dialogWithField = [](QWidget* context) {
    auto* dialog = new AppDialog(context, new QLineEdit);
    return presentForResult<FacturaDraft>(dialog);
  };
  hooks->manualInvoice = [dialogWithField](QWidget* context, const QString&) { return dialogWithField(context); };
  hooks->creditNote = hooks->manualInvoice;
  hooks->facturaPreview = [&previews, dialogWithField](QWidget* context, const FacturaDraft&) {
    ++previews;
    return dialogWithField(context).then([](const std::optional<FacturaDraft>&) {});
  };
  scope.overrideValue(posPageHooksProvider, hooks);
  PosPage& p = open();
  ASSERT_TRUE(waitUntil([&] { return p.codeField()->hasFocus(); }));
  const auto activeDialog = [] {
    return waitUntil([] {
      const auto open = ModalOverlay::openOverlays();
      return !open.isEmpty() && open.last()->isActiveWindow();
    }) ? ModalOverlay::openOverlays().last() : nullptr;
  };
  for (const PosAction action : {PosAction::manualInvoice, PosAction::creditNote}) {
    SCOPED_TRACE(static_cast<int>(action));
    // Closed without a draft.
    p.runAction(action);
    ModalOverlay* dialog = activeDialog();
    ASSERT_TRUE(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty() && p.codeField()->hasFocus(); }));
    // With a draft, through the preview.
    p.runAction(action);
    dialog = activeDialog();
    ASSERT_TRUE(dialog);
    dialog->finishWith(QVariant::fromValue(FacturaDraft{}));
    ModalOverlay* preview = activeDialog();
    ASSERT_TRUE(preview);
    QTest::keyClick(preview, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return ModalOverlay::openOverlays().isEmpty() && p.codeField()->hasFocus(); }));
  }
  EXPECT_EQ(previews, 2);
  // F10 works again from there.
  QTest::keyClick(p.codeField(), Qt::Key_F10);
  ASSERT_TRUE(waitUntil([&] { return p.actionsMenu() && p.actionsMenu()->isVisible(); }));
  p.actionsMenu()->close();
}

// A read that failed is said on the counter, in words that say what to do: the last sale
// for "Reimprimir" (the menu opens without it) and the factura's preview (nothing issued).
TEST_F(PosPageTest, AFailedReadOfTheLastSaleOrOfThePreviewIsSaid) {
  auto hooks = std::make_shared<PosPageHooks>();
  hooks->manualInvoice = [](QWidget*, const QString&) {
    return readyFuture(std::optional<FacturaDraft>(FacturaDraft{}));
  };
  hooks->creditNote = hooks->manualInvoice;
  hooks->facturaPreview = [](QWidget*, const FacturaDraft&) {
    return failedFuture<void>(std::make_exception_ptr(Failure(QStringLiteral("No se pudo leer el emisor."))));
  };
  scope.overrideValue(posPageHooksProvider, hooks);
  PosPage& p = open();
  const auto said = [&p] {
    SnackBar* bar = nullptr;
    return waitUntil([&] { return (bar = SnackBar::current(&p)) != nullptr; }) ? bar->text() : QString();
  };
  printer->lastSale = QStringLiteral("s1");
  printer->lastSaleUnreadable = true;
  QTest::keyClick(p.codeField(), Qt::Key_F10);
  ASSERT_TRUE(waitUntil([&] { return p.actionsMenu() && p.actionsMenu()->isVisible(); }));
  EXPECT_FALSE(p.actionsMenu()->actions().value(0)->isEnabled());
  EXPECT_EQ(said(), "No se pudo leer la última venta: «Reimprimir última boleta» no está disponible. Vuelve a "
                    "abrir el menú para intentarlo de nuevo.");
  p.actionsMenu()->close();
  SnackBar::current(&p)->dismiss();
  flushEvents();

  for (const PosAction action : {PosAction::manualInvoice, PosAction::creditNote}) {
    p.runAction(action);
    const QString text = said();
    EXPECT_EQ(text, action == PosAction::manualInvoice
                        ? "No se pudo mostrar la factura antes de emitirla: No se pudo leer el emisor. No se emitió "
                          "nada: vuelve a abrir «Factura manual» desde el menú para intentarlo de nuevo."
                        : "No se pudo mostrar la nota de crédito antes de emitirla: No se pudo leer el emisor. No se "
                          "emitió nada: vuelve a abrir «Nota de crédito» desde el menú para intentarlo de nuevo.");
    if (SnackBar* bar = SnackBar::current(&p)) bar->dismiss();
    flushEvents();
  }
}

// A question whose yes cannot be undone ("Anular venta" empties the sale) opens with the
// keyboard on the way back, and Return there keeps the sale; a plain question keeps its
// yes first.
TEST_F(PosPageTest, AQuestionThatCannotBeUndoneWaitsOnTheWayBack) {
  PosPage& p = open();
  struct Case {
    bool destructive;
    const char* focused;
  };
  for (const Case c : {Case{true, "Volver"}, Case{false, "Anular venta"}}) {
    SCOPED_TRACE(c.focused);
    auto answer = p.ask(PosQuestion{.title = QStringLiteral("¿Anular la venta?"),
                                    .text = QStringLiteral("Se quitará el producto del carrito."),
                                    .noLabel = QStringLiteral("Volver"),
                                    .yesLabel = QStringLiteral("Anular venta"),
                                    .destructive = c.destructive});
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_TRUE(waitUntil([&] {
      focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
      return focused != nullptr;
    }));
    EXPECT_EQ(focused->text(), QString::fromUtf8(c.focused));
    if (c.destructive) {
      QTest::keyClick(focused, Qt::Key_Return);
      ASSERT_TRUE(waitUntil([&] { return answer.isFinished(); }));
      EXPECT_FALSE(answer.result()) << "Return on the way back keeps the sale";
    } else {
      for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
      flushEvents();
    }
  }
}

// A theme switch repaints the bar's icons, the summary's button and the cart card's
// shadow while the screen stays open.
TEST_F(PosPageTest, TheScreenFollowsAThemeSwitch) {
  applyAppTheme(AppTheme::light());
  PosPage& p = open();
  ASSERT_TRUE(p.cartCard());
  DropShadow* cardShadow = shadowOf(p.cartCard());
  ASSERT_NE(cardShadow, nullptr);
  EXPECT_EQ(cardShadow->shadow(), AppShadows::soft(Brightness::light).value(0));
  const QImage lightIcon = p.actionsButton()->icon().pixmap(22, 22).toImage();
  const QString lightStyle = p.summary()->chargeButton()->styleSheet();
  applyAppTheme(AppTheme::dark());
  ASSERT_TRUE(waitUntil([&] { return p.summary()->chargeButton()->styleSheet() != lightStyle; }));
  EXPECT_TRUE(p.summary()->chargeButton()->styleSheet().contains(AppTheme::dark().colors.outlineVariant.name()));
  EXPECT_NE(p.actionsButton()->icon().pixmap(22, 22).toImage(), lightIcon);
  // Nothing to charge: the dark button's text is not the white of an enabled one.
  ASSERT_FALSE(p.summary()->chargeButton()->isEnabled());
  const QLabel* chargeText = p.summary()->chargeButton()->findChild<QLabel*>();
  ASSERT_NE(chargeText, nullptr);
  EXPECT_TRUE(chargeText->styleSheet().contains(AppTheme::dark().colors.surface.name())) << chargeText->styleSheet().toStdString();
  EXPECT_EQ(cardShadow->shadow(), AppShadows::soft(Brightness::dark).value(0));
  applyAppTheme(AppTheme::light());
}

TEST_F(PosPageTest, TheEntryPageShowsTheScreenOrWhyNot) {
  {
    PosEntryPage entry(scope, *router);
    EXPECT_TRUE(entry.posPage());
  }
  scope.overrideValue(posAvailableProvider, std::make_shared<bool>(false));
  PosEntryPage entry(scope, *router);
  EXPECT_FALSE(entry.posPage());
  auto* unavailable = entry.findChild<PosUnavailablePage*>();
  ASSERT_TRUE(unavailable);
  QStringList texts;
  for (auto* l : unavailable->findChildren<QLabel*>()) texts << l->text();
  EXPECT_TRUE(texts.contains("El POS no está disponible en el navegador"));
  EXPECT_TRUE(texts.contains("Punto de venta"));
  QTest::mouseClick(unavailable->homeButton(), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/home");
}

// A manual factura left pending by an earlier run shows under the selling screen's bar,
// with its customer and amount, while the keyboard stays in the code field; a sale's own
// pending factura (the outbox's to retry) is not the cashier's to decide and is not listed.
TEST_F(PosPageTest, PendingManualFacturasShowOnTheSellingScreen) {
  seedMany(3);
  const QString insert = QStringLiteral(
      "INSERT INTO manual_invoices_local (id, org_id, dte_code, receptor_rut, receptor_razon_social, detalle_json, "
      "status, last_error, sale_local_id) VALUES ('%1', 'o1', 33, '77654321-7', '%2', "
      "'[{\"nombre\":\"Mesa\",\"cantidad\":1,\"precio\":15000}]', 'pending', 'Sin folios disponibles offline para DTE "
      "33.', %3)");
  exec(insert.arg(QStringLiteral("manual-1"), QStringLiteral("Comercial Andes"), QStringLiteral("NULL")));
  exec(insert.arg(QStringLiteral("sale-factura"), QStringLiteral("Otra Venta Ltda."), QStringLiteral("'sale-7'")));
  scope.read(posPageHooksProvider)->waitingDocuments = [this](QWidget* parent) -> QWidget* {
    return new WaitingFacturasPanel(scope, WaitingFacturasPlace::sellingScreen, parent);
  };

  auto& p = open(QSize(1024, 700));
  auto* waiting = p.findChild<WaitingFacturasPanel*>();
  ASSERT_TRUE(waiting);
  ASSERT_TRUE(waitUntil([&] { return waiting->isVisible() && waiting->rows().size() == 1; }));
  QStringList shown;
  for (QLabel* label : waiting->rows().front()->findChildren<QLabel*>()) shown << label->text();
  EXPECT_TRUE(shown.join(QLatin1Char('|')).contains(QStringLiteral("Comercial Andes"))) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(shown.join(QLatin1Char('|')).contains(QStringLiteral("$17.850"))) << shown.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(waiting->rowButton(QStringLiteral("manual-1"), QStringLiteral("Reintentar")));
  EXPECT_TRUE(p.codeField()->hasFocus());
  EXPECT_GT(p.body()->height(), 400) << "the list leaves the counter its room";
  addBySku("SKU2");
  EXPECT_EQ(pos().state().items.size(), 1);
}

}  // namespace
}  // namespace morvia
