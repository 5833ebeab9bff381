// Where the kit puts the keyboard when nobody chose: after the control that had it goes,
// after a window takes it back, after a refusal; the close and destructive buttons that
// never take it by themselves; the form that asks before its changes are dropped; the
// refresh keys wherever the keyboard is in a page.
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/widgets/app_shell/app_shell.h"
#include "core/widgets/app_shell/app_shell_menu.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/focus_rules.h"
#include "core/widgets/form_row.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/overlays.h"
#include "core/widgets/refresh_action.h"
#include "ui_test_support.h"

#include <QtCore/QDir>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>

namespace morvia {
namespace {

// Takes one key before the control it watches (a control that uses the key itself).
class KeyTaker : public QObject {
 public:
  KeyTaker(QObject* parent, int key) : QObject(parent), key_(key) {}
  bool eventFilter(QObject*, QEvent* event) override {
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_;
  }

 private:
  int key_;
};

class FocusRulesTest : public test::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ButtonKeys::install();
  }
  void TearDown() override {
    for (int guard = 0; guard < 5 && !ModalOverlay::openOverlays().isEmpty(); ++guard) {
      for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
      test::flushEvents();
    }
    UiTest::TearDown();
  }
};

// The program's window in small: a title bar with a bell outside the pages, and a page
// with a bar (its menu button), a field, a button that goes away, a destructive button
// and a close button.
struct ShopWindow {
  QToolButton* bell = nullptr;
  QStackedWidget* pages = nullptr;
  QWidget* page = nullptr;
  QToolButton* menu = nullptr;
  QLineEdit* field = nullptr;
  QPushButton* transfer = nullptr;
  QPushButton* trash = nullptr;
  QToolButton* close = nullptr;

  explicit ShopWindow(QWidget* window, bool withField = true) {
    auto* column = new QVBoxLayout(window);
    bell = new QToolButton(window);
    bell->setToolTip(QStringLiteral("Avisos"));
    bell->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(bell);
    pages = new QStackedWidget(window);
    markFocusHome(pages);
    column->addWidget(pages);
    page = new QWidget;
    page->setObjectName(QStringLiteral("Page"));
    auto* rows = new QVBoxLayout(page);
    menu = new QToolButton(page);
    menu->setFocusPolicy(Qt::StrongFocus);
    rows->addWidget(menu);
    close = new QToolButton(page);
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setFocusPolicy(Qt::StrongFocus);
    rows->addWidget(close);
    trash = new QPushButton(QStringLiteral("Eliminar sucursal"), page);
    markDestructive(trash);
    rows->addWidget(trash);
    if (withField) rows->addWidget(field = new QLineEdit(page));
    transfer = new QPushButton(QStringLiteral("Transferir"), page);
    rows->addWidget(transfer);
    pages->addWidget(page);
    window->activateWindow();
    test::flushEvents();
  }
  // Where the keyboard belongs when it was not chosen.
  QWidget* home() const { return field ? static_cast<QWidget*>(field) : page; }
};

TEST_F(FocusRulesTest, TheKeyboardNobodyPlacedLandsInThePageNeverOnTheBarACloseOrADestructiveButton) {
  struct Case {
    const char* name;
    bool withField;
    // Puts the keyboard somewhere as a user would, then does what moves it by itself.
    std::function<void(ShopWindow&)> act;
  };
  const Case cases[] = {
      {"the focused button is deleted", true, [](ShopWindow& w) {
         w.transfer->setFocus(Qt::TabFocusReason);
         delete w.transfer;
       }},
      {"the focused button hides (the bell is next in the chain)", true, [](ShopWindow& w) {
         w.transfer->setFocus(Qt::TabFocusReason);
         w.transfer->hide();
       }},
      {"the focused button is disabled", true, [](ShopWindow& w) {
         w.transfer->setFocus(Qt::TabFocusReason);
         w.transfer->setEnabled(false);
       }},
      {"code gives the keyboard to a destructive button", true, [](ShopWindow& w) { w.trash->setFocus(); }},
      {"code gives the keyboard to a close button", true, [](ShopWindow& w) { w.close->setFocus(); }},
      {"a page without fields: its button is deleted", false, [](ShopWindow& w) {
         w.transfer->setFocus(Qt::TabFocusReason);
         delete w.transfer;
       }},
      {"a dialog closes after deleting the button that opened it", true, [](ShopWindow& w) {
         w.transfer->setFocus(Qt::TabFocusReason);
         auto* dialog = new AppDialog(w.page, new QPushButton(QStringLiteral("Aceptar")));
         dialog->present();
         test::flushEvents();
         delete w.transfer;
         dialog->dismiss();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(600, 500);
    window.show();
    ShopWindow shop(&window, c.withField);
    c.act(shop);
    test::flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), shop.home())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
  }
}

// A page of fields around a list: the list is a Tab stop only while it has something to
// scroll (its arrows do nothing otherwise), and then shows its ring; its rows that open
// something are stops with the cards' ring that open with Return, and the page that
// holds the keyboard itself is no stop.
TEST_F(FocusRulesTest, EveryTabStopMarksItselfAndActsOrIsNoStop) {
  QWidget window;
  window.resize(500, 400);
  auto* column = new QVBoxLayout(&window);
  auto* page = new QWidget(&window);
  holdsKeyboardWithoutStop(page);
  auto* pageColumn = new QVBoxLayout(page);
  auto* search = new QLineEdit(page);
  pageColumn->addWidget(search);
  auto* list = new QScrollArea(page);
  list->setWidgetResizable(true);
  auto* rows = new QWidget;
  auto* rowsColumn = new QVBoxLayout(rows);
  int opened = 0;
  auto* row = new QFrame(rows);
  row->setProperty("card", true);
  row->setMinimumHeight(60);
  activatesByKeys(row, [&opened] { ++opened; });
  rowsColumn->addWidget(row);
  list->setWidget(rows);
  pageColumn->addWidget(list, 1);
  auto* after = new QLineEdit(page);
  pageColumn->addWidget(after);
  column->addWidget(page);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));
  page->setFocus();
  test::flushEvents();

  // Nothing to scroll: from the search, Tab passes the list by and reaches its row.
  const auto tabFrom = [](QWidget* from) {
    QTest::keyClick(from, Qt::Key_Tab);
    test::flushEvents();
    test::flushEvents();
    return QApplication::focusWidget();
  };
  EXPECT_EQ(tabFrom(page), search) << "the page that holds the keyboard is no stop";
  QWidget* next = tabFrom(search);
  EXPECT_NE(next, list) << "a list with nothing to scroll is a stop whose keys do nothing";
  // Its row, wherever the chain has it: a stop that opens by Return and Space.
  for (int guard = 0; guard < 5 && QApplication::focusWidget() != row; ++guard) tabFrom(QApplication::focusWidget());
  ASSERT_EQ(QApplication::focusWidget(), row);
  QTest::keyClick(row, Qt::Key_Return);
  QTest::keyClick(row, Qt::Key_Space);
  EXPECT_EQ(opened, 2);

  // Rows enough to scroll: the list is a stop, with its ring over its edge.
  row->setMinimumHeight(2000);
  test::flushEvents();
  ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
  search->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(tabFrom(search), list);
  auto* ring = list->findChild<QWidget*>(QStringLiteral("FocusRingCover"), Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(ring);
  EXPECT_TRUE(ring->isVisible());
}

TEST_F(FocusRulesTest, WhatTheUserChoseStays) {
  QWidget window;
  window.resize(600, 500);
  window.show();
  ShopWindow shop(&window);
  // Tab and a click are the user's: the close, the bell and the trash keep the keyboard.
  for (QWidget* chosen : {static_cast<QWidget*>(shop.close), static_cast<QWidget*>(shop.bell),
                          static_cast<QWidget*>(shop.trash), static_cast<QWidget*>(shop.menu)}) {
    chosen->setFocus(Qt::TabFocusReason);
    test::flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), chosen);
  }
  QTest::mouseClick(shop.trash, Qt::LeftButton);
  test::flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), shop.trash);
}

// A value the program puts in a field, or one the user left, shows from its start (a long
// address read as its tail); the field being typed in keeps its cursor where it is.
TEST_F(FocusRulesTest, AFieldNotBeingTypedInShowsItsTextFromTheStart) {
  FocusRules::install();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* address = new QLineEdit(&window);
  auto* other = new QLineEdit(&window);
  column->addWidget(address);
  column->addWidget(other);
  window.resize(200, 120);
  window.show();
  window.activateWindow();
  other->setFocus(Qt::TabFocusReason);
  address->setText(QStringLiteral("Avenida Libertador Bernardo O'Higgins 1449, local 12, segundo piso"));
  test::flushEvents();
  window.repaint();
  EXPECT_EQ(address->cursorPosition(), 0) << "shows its tail";
  address->setFocus(Qt::TabFocusReason);
  address->end(false);
  test::flushEvents();
  window.repaint();
  EXPECT_EQ(address->cursorPosition(), address->text().size()) << "the cursor moved while typing";
  other->setFocus(Qt::TabFocusReason);
  test::flushEvents();
  window.repaint();
  EXPECT_EQ(address->cursorPosition(), 0) << "left showing its tail";
}

TEST_F(FocusRulesTest, AButtonAtWorkLendsTheKeyboardToThePageAndTakesItBack) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "the save is refused on the field" : "the save goes through");
    QWidget window;
    window.resize(600, 500);
    window.show();
    ShopWindow shop(&window);
    auto* error = makeFieldError(shop.page);
    static_cast<QVBoxLayout*>(shop.page->layout())->insertWidget(4, error);
    shop.transfer->setFocus(Qt::TabFocusReason);
    test::flushEvents();
    shop.transfer->setEnabled(false);  // saving
    test::flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), shop.field);
    if (refused) setFieldError(error, QStringLiteral("Sin conexión"));
    test::flushEvents();
    shop.transfer->setEnabled(true);
    test::flushEvents();
    EXPECT_EQ(QApplication::focusWidget(), refused ? static_cast<QWidget*>(shop.field) : shop.transfer);
  }
}

TEST_F(FocusRulesTest, ARefusedFieldTakesTheKeyboardScrolledIntoView) {
  auto* scroll = new QScrollArea(window.get());
  scroll->setWidgetResizable(true);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* rut = new QLineEdit(body);
  auto* rutError = makeFieldError(body);
  column->addWidget(makeFieldLabel(QStringLiteral("RUT"), body));
  column->addWidget(rut);
  column->addWidget(rutError);
  column->addSpacing(1500);
  auto* save = new QPushButton(QStringLiteral("Guardar"), body);
  column->addWidget(save);
  scroll->setWidget(body);
  scroll->setGeometry(0, 0, 400, 400);
  scroll->show();
  test::flushEvents();
  scroll->ensureWidgetVisible(save);
  save->setFocus(Qt::TabFocusReason);
  test::flushEvents();
  ASSERT_TRUE(rut->visibleRegion().isEmpty());
  // The server refuses the RUT while the keyboard is on Guardar.
  setFieldError(rutError, QStringLiteral("RUT inválido"));
  test::flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), rut);
  EXPECT_FALSE(rut->visibleRegion().isEmpty());
  // A message on another field while the user types in one does not take the keyboard.
  auto* other = new QLineEdit(body);
  auto* otherError = makeFieldError(body);
  column->insertWidget(3, other);
  column->insertWidget(4, otherError);
  test::flushEvents();
  setFieldError(otherError, QStringLiteral("Requerido"));
  test::flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), rut);
}

// A form with two fields and its close button, in a dialog over the window.
struct FormDialog {
  QLineEdit* name = nullptr;
  QToolButton* close = nullptr;
  AppDialog* dialog = nullptr;
  int closeClicks = 0;

  explicit FormDialog(QWidget* host) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    close = new QToolButton(content);
    close->setToolTip(QStringLiteral("Cerrar"));
    close->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(close);
    name = new QLineEdit(content);
    column->addWidget(name);
    auto* category = new QComboBox(content);
    category->addItems({QStringLiteral("Arriendo"), QStringLiteral("Impuestos")});
    column->addWidget(category);
    column->addWidget(new QPushButton(QStringLiteral("Guardar"), content));
    dialog = new AppDialog(host, content);
    QObject::connect(close, &QToolButton::clicked, dialog, [this] {
      ++closeClicks;
      dialog->dismiss();
    });
    dialog->present();
    test::flushEvents();
  }
};

TEST_F(FocusRulesTest, AChangedFormAsksBeforeItsChangesAreDropped) {
  struct Case {
    const char* name;
    bool typed;
    std::function<void(FormDialog&)> leave;
  };
  const Case cases[] = {
      {"Escape", true, [](FormDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
      {"a click beside the dialog", true, [](FormDialog& f) { QTest::mouseClick(f.dialog, Qt::LeftButton, {}, QPoint(2, 2)); }},
      {"Return on the close button", true, [](FormDialog& f) {
         f.close->setFocus(Qt::TabFocusReason);
         QTest::keyClick(f.close, Qt::Key_Return);
       }},
      {"a click on the close button", true, [](FormDialog& f) { QTest::mouseClick(f.close, Qt::LeftButton); }},
      {"Escape, nothing typed", false, [](FormDialog&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
      {"the close button, nothing typed", false, [](FormDialog& f) { QTest::mouseClick(f.close, Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormDialog form(window.get());
    QPointer<AppDialog> dialog = form.dialog;
    if (c.typed) QTest::keyClicks(form.name, QStringLiteral("Queso"));
    c.leave(form);
    QTest::qWait(0);
    test::flushEvents();
    if (!c.typed) {
      EXPECT_TRUE(!dialog || !dialog->isVisible());
      continue;
    }
    ASSERT_TRUE(dialog && dialog->isVisible()) << "dropped what was typed without asking";
    ModalOverlay* question = discardQuestion(dialog);
    ASSERT_NE(question, nullptr);
    // Return answers the safe way: the form stays with what was typed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(150);
    test::flushEvents();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(form.name->text(), QStringLiteral("Queso"));
    // Asked again and answered "Descartar": it closes as its close button closes it.
    c.leave(form);
    QTest::qWait(0);
    test::flushEvents();
    question = discardQuestion(dialog);
    ASSERT_NE(question, nullptr);
    auto* discard = question->findChild<QPushButton*>(QStringLiteral("DiscardChangesConfirmButton"));
    ASSERT_NE(discard, nullptr);
    discard->click();
    test::flushEvents();
    EXPECT_TRUE(!dialog || !dialog->isVisible());
  }
}

// What holds a page (the router's view): Escape, Backspace and Alt+Left that reach it
// mean back.
class PageHolder : public QWidget {
 public:
  using QWidget::QWidget;
  int backs = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) {
      ++backs;
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }
};

// An editing page in its holder: a bar with ←, two fields and "Cancelar".
struct EditPage {
  PageHolder* holder = nullptr;
  QWidget* page = nullptr;
  QToolButton* back = nullptr;
  QLineEdit* name = nullptr;
  QLineEdit* price = nullptr;
  QPushButton* cancel = nullptr;
  int left = 0;

  explicit EditPage(QWidget* window) {
    holder = new PageHolder(window);
    holder->setFocusPolicy(Qt::StrongFocus);
    auto* holderColumn = new QVBoxLayout(holder);
    page = new QWidget(holder);
    holderColumn->addWidget(page);
    auto* column = new QVBoxLayout(page);
    back = new QToolButton(page);
    back->setObjectName(QStringLiteral("BackButton"));
    back->setText(QStringLiteral("←"));
    back->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(back);
    name = new QLineEdit(QStringLiteral("Harina"), page);
    column->addWidget(name);
    price = new QLineEdit(QStringLiteral("1200"), page);
    column->addWidget(price);
    cancel = new QPushButton(QStringLiteral("Cancelar"), page);
    column->addWidget(cancel);
    QObject::connect(back, &QToolButton::clicked, page, [this] { ++left; });
    QObject::connect(cancel, &QPushButton::clicked, page, [this] { ++left; });
    holder->setGeometry(0, 0, 500, 300);
    holder->show();
    window->activateWindow();
    test::flushEvents();
  }
  int leaves() const { return left + holder->backs; }
};

TEST_F(FocusRulesTest, AnEditedPageAsksBeforeEveryWayOutDropsWhatWasTyped) {
  struct Case {
    const char* name;
    bool typed;
    std::function<void(EditPage&)> leave;
  };
  const Case cases[] = {
      {"Escape in the field", true, [](EditPage& p) { QTest::keyClick(p.name, Qt::Key_Escape); }},
      {"a click on ←", true, [](EditPage& p) { QTest::mouseClick(p.back, Qt::LeftButton); }},
      {"Return on ←", true, [](EditPage& p) {
         p.back->setFocus(Qt::TabFocusReason);
         QTest::keyClick(p.back, Qt::Key_Return);
       }},
      {"a click on Cancelar", true, [](EditPage& p) { QTest::mouseClick(p.cancel, Qt::LeftButton); }},
      {"Escape, nothing typed", false, [](EditPage& p) { QTest::keyClick(p.name, Qt::Key_Escape); }},
      {"←, nothing typed", false, [](EditPage& p) { QTest::mouseClick(p.back, Qt::LeftButton); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditPage edit(window.get());
    watchPageForDiscard(edit.page);
    edit.name->setFocus(Qt::TabFocusReason);
    edit.name->end(false);
    if (c.typed) QTest::keyClicks(edit.name, QStringLiteral(" integral"));
    c.leave(edit);
    test::flushEvents();
    if (!c.typed) {
      EXPECT_EQ(edit.leaves(), 1) << "nothing to lose: it leaves at once";
      EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
      delete edit.holder;
      continue;
    }
    EXPECT_EQ(edit.leaves(), 0) << "left without asking";
    ASSERT_EQ(ModalOverlay::openOverlays().size(), 1);
    ModalOverlay* question = ModalOverlay::openOverlays().first();
    EXPECT_EQ(question->objectName(), QStringLiteral("DiscardChangesConfirm"));
    auto* keeps = qobject_cast<QPushButton*>(QApplication::focusWidget());
    ASSERT_NE(keeps, nullptr);
    EXPECT_EQ(keeps->text(), QStringLiteral("Cancelar"));
    // Return keeps the page, what was typed, and the keyboard in its field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::qWait(150);
    test::flushEvents();
    EXPECT_EQ(edit.leaves(), 0);
    EXPECT_EQ(edit.name->text(), QStringLiteral("Harina integral"));
    EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
    // Asked again and answered "Descartar": it leaves as that way out always does, once.
    c.leave(edit);
    test::flushEvents();
    ASSERT_EQ(ModalOverlay::openOverlays().size(), 1);
    auto* discard = ModalOverlay::openOverlays().first()->findChild<QPushButton*>(QStringLiteral("DiscardChangesConfirmButton"));
    ASSERT_NE(discard, nullptr);
    discard->click();
    test::flushEvents();
    EXPECT_EQ(edit.leaves(), 1);
    EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
    delete edit.holder;
    test::flushEvents();
  }
}

TEST_F(FocusRulesTest, AMenuEntryBesideAnEditedPageAsksBeforeLeavingIt) {
  AppRouter router(
      [] {
        RedirectInputs in;
        in.signedIn = true;
        in.enrolled = true;
        in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
        return in;
      },
      {RouteDef{QStringLiteral("/home"), QStringLiteral("Home")}, RouteDef{QStringLiteral("/a"), QStringLiteral("A")},
       RouteDef{QStringLiteral("/b"), QStringLiteral("B")}},
      QStringLiteral("/a"));
  // A module's frame: its menu beside the page being edited.
  auto* frame = new QWidget(window.get());
  auto* row = new QHBoxLayout(frame);
  auto* menu = new AppShellMenu(router,
                                {AppShellDestination{QStringLiteral("Uno"), QStringLiteral("tune"), QStringLiteral("/a"), {}},
                                 AppShellDestination{QStringLiteral("Dos"), QStringLiteral("tune"), QStringLiteral("/b"), {}}},
                                QStringLiteral("/a"), QStringLiteral("Módulo"));
  row->addWidget(menu);
  EditPage edit(frame);
  row->addWidget(edit.holder);
  frame->setGeometry(0, 0, 900, 400);
  frame->show();
  test::flushEvents();
  watchPageForDiscard(edit.page);
  edit.name->setFocus(Qt::TabFocusReason);
  edit.name->end(false);
  QTest::keyClicks(edit.name, QStringLiteral(" integral"));
  QTest::mouseClick(menu->item(QStringLiteral("Dos")), Qt::LeftButton);
  test::flushEvents();
  EXPECT_EQ(router.location(), QStringLiteral("/a")) << "left by the menu without asking";
  ASSERT_EQ(ModalOverlay::openOverlays().size(), 1);
  ModalOverlay::openOverlays().first()->findChild<QPushButton*>(QStringLiteral("DiscardChangesConfirmButton"))->click();
  test::flushEvents();
  EXPECT_EQ(router.location(), QStringLiteral("/b"));
}

TEST_F(FocusRulesTest, APageWhoseModelKeepsItsChangesCountsTheValueStillInItsField) {
  // A price list's way: the typed price reaches the draft when its field loses the
  // keyboard, so Escape with the keyboard still in it must hand it over first.
  EditPage edit(window.get());
  bool draftDirty = false;
  QObject::connect(edit.price, &QLineEdit::editingFinished, edit.page, [&] { draftDirty = edit.price->text() != "1200"; });
  watchPageForDiscard(edit.page, {.changed = [&] { return draftDirty; }});
  edit.price->setFocus(Qt::TabFocusReason);
  edit.price->selectAll();
  QTest::keyClicks(edit.price, QStringLiteral("1500"));
  QTest::keyClick(edit.price, Qt::Key_Escape);
  test::flushEvents();
  EXPECT_TRUE(draftDirty);
  EXPECT_EQ(edit.leaves(), 0);
  ASSERT_EQ(ModalOverlay::openOverlays().size(), 1);
  EXPECT_TRUE(pageHasUnsavedChanges(edit.page));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // Escape on the question keeps the page
  QTest::qWait(150);
  test::flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), edit.price) << "back in the field the user was typing in";
  // The page's own way out (its keyPressEvent's Escape) asks the same.
  int ownLeaves = 0;
  leaveAfterAsking(edit.page, [&] { ++ownLeaves; });
  test::flushEvents();
  ASSERT_EQ(ModalOverlay::openOverlays().size(), 1);
  ModalOverlay::openOverlays().first()->findChild<QPushButton*>(QStringLiteral("DiscardChangesConfirmButton"))->click();
  test::flushEvents();
  EXPECT_EQ(ownLeaves, 1);
}

TEST_F(FocusRulesTest, EveryRefusalPutsTheKeyboardInItsFieldAndMendingTakesTheMessageAway) {
  // A form the way the kit's forms are made: a field with its message under it, a list
  // with its own, a labelled field row, and Guardar below.
  auto* form = new QWidget(window.get());
  auto* column = new QVBoxLayout(form);
  auto* quantity = new QLineEdit(form);
  auto* quantityError = makeFieldError(form);
  column->addWidget(quantity);
  column->addWidget(quantityError);
  auto* type = new QComboBox(form);
  type->addItems({QStringLiteral("Merma"), QStringLiteral("Ingreso")});
  type->setCurrentIndex(-1);
  auto* typeError = makeFieldError(form);
  column->addWidget(type);
  column->addWidget(typeError);
  auto* row = new FormTextField(QStringLiteral("Nombre"), QString(), 1, form);
  column->addWidget(row);
  auto* save = new QPushButton(QStringLiteral("Guardar"), form);
  column->addWidget(save);
  form->setGeometry(0, 0, 400, 400);
  form->show();
  window->activateWindow();
  test::flushEvents();

  struct Case {
    const char* name;
    QWidget* field;
    std::function<void()> refuse;
  };
  const Case cases[] = {
      // A form that outlines the field itself in red as well (error = true on the line edit).
      {"a message under a field", quantity, [&] {
         setFieldError(quantityError, QStringLiteral("Ingresa una cantidad válida"));
         quantity->setProperty("error", true);
       }},
      {"a message under a list", type, [&] { setFieldError(typeError, QStringLiteral("Selecciona un tipo")); }},
      {"a form row's message", row->input(), [&] { row->setError(QStringLiteral("Requerido")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same refusal twice, by the keyboard on Guardar: the keyboard is in the field both times.
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      save->setFocus(Qt::TabFocusReason);
      test::flushEvents();
      c.refuse();
      test::flushEvents();
      EXPECT_EQ(QApplication::focusWidget(), c.field);
    }
  }
  // Mended, each message goes (a red frame too); what is not mended keeps its own.
  QTest::keyClicks(quantity, QStringLiteral("3"));
  test::flushEvents();
  EXPECT_TRUE(quantityError->isHidden());
  EXPECT_FALSE(quantity->property("error").toBool()) << "the red outline stays on the mended field";
  EXPECT_FALSE(typeError->isHidden());
  type->setFocus(Qt::TabFocusReason);
  QTest::keyClick(type, Qt::Key_Down);
  test::flushEvents();
  EXPECT_GE(type->currentIndex(), 0);
  EXPECT_TRUE(typeError->isHidden());
  QTest::keyClicks(row->input(), QStringLiteral("Harina"));
  test::flushEvents();
  EXPECT_TRUE(row->errorLabel()->isHidden());
  bool redFrame = false;
  for (FieldFrame* frame : row->findChildren<FieldFrame*>()) redFrame |= frame->property("error").toBool();
  EXPECT_FALSE(redFrame);
  // A field checked as it is typed keeps the message its check sets again.
  QObject::connect(quantity, &QLineEdit::textEdited, form, [&](const QString& text) {
    setFieldError(quantityError, text.contains(QLatin1Char('x')) ? QStringLiteral("Solo números") : QString());
  });
  QTest::keyClicks(quantity, QStringLiteral("x"));
  test::flushEvents();
  EXPECT_FALSE(quantityError->isHidden());
  EXPECT_EQ(quantityError->text(), QStringLiteral("Solo números"));
}

TEST_F(FocusRulesTest, RefreshKeysWorkWhereverTheKeyboardIsInThePage) {
  // A module's frame (a menu and the page), the page's refresh bound to the page.
  auto* frame = new QWidget(window.get());
  frame->setFocusPolicy(Qt::StrongFocus);
  auto* row = new QHBoxLayout(frame);
  auto* menuEntry = new QPushButton(QStringLiteral("Compromisos"), frame);
  row->addWidget(menuEntry);
  auto* page = new QWidget(frame);
  auto* column = new QVBoxLayout(page);
  auto* search = new QLineEdit(page);
  column->addWidget(search);
  auto* card = new QPushButton(QStringLiteral("Arriendo"), page);
  column->addWidget(card);
  row->addWidget(page);
  int refreshed = 0;
  bindRefreshKeys(page, [&] { ++refreshed; });
  frame->setGeometry(0, 0, 600, 300);
  frame->show();
  window->activateWindow();
  test::flushEvents();
  int expected = 0;
  // The frame, the page's field and button, and the module's menu entry beside the page
  // (where Tab goes after the page's last stop).
  for (QWidget* at : {static_cast<QWidget*>(frame), static_cast<QWidget*>(search), static_cast<QWidget*>(card),
                      static_cast<QWidget*>(menuEntry)}) {
    SCOPED_TRACE(at->metaObject()->className());
    at->setFocus(Qt::TabFocusReason);
    QTest::keyClick(at, Qt::Key_F5);
    QTest::keyClick(at, Qt::Key_R, Qt::ControlModifier);
    expected += 2;
    EXPECT_EQ(refreshed, expected);
  }
  // A control that uses the key itself keeps it.
  auto* own = new QLineEdit(page);
  own->installEventFilter(new KeyTaker(own, Qt::Key_F5));
  column->addWidget(own);
  test::flushEvents();
  own->setFocus();
  QTest::keyClick(own, Qt::Key_F5);
  EXPECT_EQ(refreshed, expected);
}

// Every kind of control that takes the keyboard paints differently while it holds it, in
// both themes: Return or Space acts on what the user sees marked (a menu row, a tile
// covered by its picture, a tab, a chip, a filled, outlined or text button, a tool button).
TEST_F(FocusRulesTest, EveryControlThatTakesTheKeyboardShowsItHoldsIt) {
  for (const AppTheme& theme : {AppTheme::light(), AppTheme::dark()}) {
    applyAppTheme(theme);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    QList<std::pair<QString, QWidget*>> controls;
    controls.append({QStringLiteral("side menu row"), new ShellMenuItem(QStringLiteral("Servicios"), QStringLiteral("tune"), false)});
    // A tile whose picture fills it to its edges.
    auto* tile = new QFrame;
    tile->setProperty("card", true);
    tile->setFocusPolicy(Qt::TabFocus);
    tile->setFixedSize(160, 160);
    auto* picture = new QLabel(tile);
    picture->setGeometry(0, 0, 160, 160);
    picture->setAutoFillBackground(true);
    showFocusRingOnTop(tile, 24);
    controls.append({QStringLiteral("tile"), tile});
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Resumen"));
    tabs->addTab(QStringLiteral("Ventas"));
    tabs->setFocusPolicy(Qt::TabFocus);
    controls.append({QStringLiteral("tab bar"), tabs});
    for (const char* variant : {"filled", "outlined", "text"}) {
      auto* button = new QPushButton(QStringLiteral("Guardar"));
      button->setProperty("variant", QString::fromLatin1(variant));
      controls.append({QStringLiteral("%1 button").arg(QString::fromLatin1(variant)), button});
    }
    auto* chip = new QPushButton(QStringLiteral("Bebidas"));
    chip->setProperty("chip", true);
    chip->setCheckable(true);
    controls.append({QStringLiteral("chip"), chip});
    auto* tool = new QToolButton;
    tool->setText(QStringLiteral("Tienda"));
    controls.append({QStringLiteral("tool button"), tool});
    // A report's body: a plain scroll area, a Tab stop of its own that its keys scroll
    // (with something to scroll: one with nothing to scroll is no stop).
    auto* scroll = new QScrollArea;
    scroll->setFixedHeight(120);
    auto* body = new QLabel(QStringLiteral("Ventas del día"));
    body->setMinimumHeight(400);
    scroll->setWidget(body);
    controls.append({QStringLiteral("scroll area"), scroll});
    auto* last = new QPushButton(QStringLiteral("fin"));
    for (const auto& [name, control] : controls) {
      if (control->focusPolicy() == Qt::NoFocus) control->setFocusPolicy(Qt::TabFocus);
      column->addWidget(control);
    }
    column->addWidget(last);
    host.resize(400, 900);
    host.show();
    host.activateWindow();
    test::flushEvents();
    for (const auto& [name, control] : controls) {
      SCOPED_TRACE((theme.isDark() ? QStringLiteral("dark ") : QStringLiteral("light ")).toStdString() + name.toStdString());
      last->setFocus(Qt::TabFocusReason);
      test::flushEvents();
      const QImage without = control->grab().toImage();
      control->setFocus(Qt::TabFocusReason);
      test::flushEvents();
      ASSERT_TRUE(control->hasFocus());
      // What shows on screen: the control with whatever lies over it.
      const QImage with = control->grab().toImage();
      ASSERT_EQ(with.size(), without.size());
      int differ = 0;
      for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
          if (with.pixel(x, y) != without.pixel(x, y)) ++differ;
      EXPECT_GE(differ, 40) << "holds the keyboard unmarked";
      // For people to look at: each control as it shows the keyboard.
      const QString shots = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/shots");
      QDir().mkpath(shots);
      with.save(shots + QStringLiteral("/focus-%1-%2.png")
                            .arg(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')),
                                 theme.isDark() ? QStringLiteral("dark") : QStringLiteral("light")));
    }
    // A click that gives a scroll area the keyboard (on a page's blank space) rings
    // nothing; Tab rings it again.
    last->setFocus(Qt::TabFocusReason);
    test::flushEvents();
    const QImage unmarked = scroll->grab().toImage();
    scroll->setFocus(Qt::MouseFocusReason);
    test::flushEvents();
    ASSERT_TRUE(scroll->hasFocus());
    EXPECT_EQ(scroll->grab().toImage(), unmarked) << "ringed after a click";
    last->setFocus(Qt::TabFocusReason);
    scroll->setFocus(Qt::TabFocusReason);
    test::flushEvents();
    EXPECT_NE(scroll->grab().toImage(), unmarked) << "unmarked after Tab";
  }
}

// A page of cards that each save on their own ("Periféricos"): saving one card makes what
// it holds its new starting point, and what was changed in the other is still a change.
TEST_F(FocusRulesTest, CardsThatSaveOnTheirOwnKeepTheirOwnStartingPoints) {
  auto* page = new QWidget(window.get());
  auto* column = new QVBoxLayout(page);
  QList<QWidget*> cards;
  QList<QLineEdit*> fields;
  for (int i = 0; i < 2; ++i) {
    auto* card = new QFrame(page);
    auto* inside = new QVBoxLayout(card);
    auto* field = new QLineEdit(card);  // one value each: a card's own form
    inside->addWidget(field);
    column->addWidget(card);
    cards << card;
    fields << field;
  }
  page->setGeometry(0, 0, 400, 300);
  page->show();
  window->activateWindow();
  test::flushEvents();
  watchPageForDiscard(page, {.parts = cards});
  for (QLineEdit* field : fields) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("8"));
  }
  EXPECT_TRUE(pageHasUnsavedChanges(page));
  restartPageEdits(page, cards[0]);  // the first card saved
  EXPECT_TRUE(pageHasUnsavedChanges(page)) << "the second card's change went with the first card's save";
  restartPageEdits(page, cards[1]);
  EXPECT_FALSE(pageHasUnsavedChanges(page));
  QTest::keyClicks(fields[0], QStringLiteral("0"));
  EXPECT_TRUE(pageHasUnsavedChanges(page));
}

}  // namespace
}  // namespace morvia
