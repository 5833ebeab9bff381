#include "core/providers/scope.h"
#include "core/router/view/router_view.h"
#include "core/theme/app_theme.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/visible_error.h"
#include "test_helpers.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariantAnimation>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <gtest/gtest.h>

using namespace morvia;

TEST(RouterView, ShowsRegisteredPagesPlaceholdersAndErrorPanels) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  PageRegistry registry;
  int built = 0;
  registry.add("HomePage", [&](Scope&, const RouteMatch&) {
    ++built;
    auto* w = new QLabel("inicio");
    w->setObjectName("home");
    return w;
  });
  registry.add("PosEntryPage", [](Scope&, const RouteMatch&) -> QWidget* { throw std::runtime_error("sin caja"); });
  RouterView view(router, registry.builderFor(scope));
  EXPECT_EQ(view.currentPage()->objectName(), "home");

  router.push("/catalog/new");  // not registered yet: its Spanish title and a plain note
  auto* title = view.currentPage()->findChild<QLabel*>("PlaceholderTitle");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Nuevo producto");
  auto* note = view.currentPage()->findChild<QLabel*>("PlaceholderNote");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), "Disponible próximamente");
  for (const QLabel* label : view.currentPage()->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().contains("/")) << "no path: " << label->text().toStdString();
    EXPECT_FALSE(label->text().contains("Page")) << "no class name: " << label->text().toStdString();
  }

  router.pop();
  EXPECT_EQ(view.currentPage()->objectName(), "home");
  EXPECT_EQ(built, 1) << "the page under a pushed one keeps its state";

  router.go("/pos");
  EXPECT_NE(qobject_cast<VisibleError*>(view.currentPage()), nullptr);

  router.go("/nowhere");
  EXPECT_NE(view.currentPage()->findChild<QLabel*>("RouterErrorText"), nullptr);
}

// A page without fields takes the keyboard itself, not the first button Qt finds after
// the old page's focused button went away.
TEST(RouterView, ANewPageWithoutFieldsHoldsTheKeyboardItself) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  PageRegistry registry;
  const auto pageWith = [](const char* name, Qt::FocusPolicy policy) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    auto* button = new QToolButton(page);
    button->setObjectName(QStringLiteral("%1Button").arg(name));
    button->setFocusPolicy(policy);
    column->addWidget(button);
    return page;
  };
  registry.add("HomePage", [&](Scope&, const RouteMatch&) { return pageWith("home", Qt::StrongFocus); });
  registry.add("CategoriesPage", [&](Scope&, const RouteMatch&) { return pageWith("categories", Qt::TabFocus); });
  RouterView view(router, registry.builderFor(scope));
  view.resize(400, 300);
  view.show();
  QApplication::setActiveWindow(&view);
  auto* homeButton = view.currentPage()->findChild<QToolButton*>("homeButton");
  homeButton->setFocus();
  ASSERT_TRUE(test::waitUntil([&] { return homeButton->hasFocus(); }));

  router.push("/categories");
  ASSERT_EQ(view.currentPage()->objectName(), "categories");
  test::flushEvents();
  EXPECT_EQ(QApplication::focusWidget(), view.currentPage());
}

// A page still loading holds the keyboard; its first field takes it when the load shows
// the form, unless the user has put the keyboard elsewhere by then.
TEST(RouterView, AFormThatShowsAfterItsLoadTakesTheKeyboard) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  PageRegistry registry;
  QPointer<QWidget> loading;
  const auto loadingPage = [&](const char* name) {
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* column = new QVBoxLayout(page);
    auto* button = new QPushButton(QStringLiteral("Inicio"), page);
    button->setObjectName(QStringLiteral("%1Button").arg(name));
    column->addWidget(button);
    loading = page;
    return page;
  };
  const auto loaded = [&] {
    auto* form = new QWidget(loading);
    auto* column = new QVBoxLayout(form);
    auto* name = new QLineEdit(form);
    name->setObjectName("name");
    column->addWidget(name);
    column->addWidget(new QLineEdit(form));
    loading->layout()->addWidget(form);
    form->show();
    test::flushEvents();
    return name;
  };
  registry.add("HomePage", [&](Scope&, const RouteMatch&) { return new QLabel("inicio"); });
  registry.add("CategoriesPage", [&](Scope&, const RouteMatch&) { return loadingPage("categories"); });
  RouterView view(router, registry.builderFor(scope));
  view.resize(400, 300);
  view.show();
  QApplication::setActiveWindow(&view);
  test::flushEvents();

  router.push("/categories");
  test::flushEvents();
  ASSERT_EQ(QApplication::focusWidget(), view.currentPage());
  QLineEdit* name = loaded();
  EXPECT_TRUE(test::waitUntil([&] { return name->hasFocus(); }));

  router.pop();
  router.push("/categories");
  test::flushEvents();
  ASSERT_EQ(QApplication::focusWidget(), view.currentPage());
  auto* button = view.currentPage()->findChild<QPushButton*>("categoriesButton");
  button->setFocus();
  loaded();
  EXPECT_TRUE(button->hasFocus());
}

// Escape, Alt+Left and Backspace that nothing on the page took go back to the page below;
// a text field keeps its Backspace and its Alt-less arrows.
TEST(RouterView, BackKeysReturnToThePageBelow) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  PageRegistry registry;
  registry.add("HomePage", [](Scope&, const RouteMatch&) { return new QLabel("inicio"); });
  registry.add("CatalogPage", [](Scope&, const RouteMatch&) {
    auto* page = new QWidget;
    page->setObjectName("catalog");
    page->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(page);
    auto* field = new QLineEdit("pan", page);
    field->setObjectName("field");
    column->addWidget(field);
    return page;
  });
  RouterView view(router, registry.builderFor(scope));
  view.resize(400, 300);
  view.show();
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool inField;
    bool goesBack;
  } cases[] = {
      {"Escape", Qt::Key_Escape, Qt::NoModifier, false, true},
      {"Alt+Left", Qt::Key_Left, Qt::AltModifier, false, true},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, false, true},
      {"Backspace in a field", Qt::Key_Backspace, Qt::NoModifier, true, false},
      {"Left", Qt::Key_Left, Qt::NoModifier, false, false},
      {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    router.push("/catalog");
    QWidget* page = view.currentPage();
    ASSERT_EQ(page->objectName(), "catalog");
    auto* field = page->findChild<QLineEdit*>("field");
    QTest::keyClick(c.inField ? static_cast<QWidget*>(field) : page, c.key, c.modifiers);
    EXPECT_EQ(view.currentPage()->objectName() != "catalog", c.goesBack);
    if (c.inField) {
      EXPECT_EQ(field->text(), "pa");
    }
    if (!c.goesBack) router.pop();
    ASSERT_EQ(view.currentPage()->objectName(), "");
  }
}

// With no page below (a module's section opened from the home replaces the stack), the
// back keys lead to the home; at the home they are left to whatever holds the view.
TEST(RouterView, BackKeysWithNothingBelowLeadHome) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  PageRegistry registry;
  registry.add("HomePage", [](Scope&, const RouteMatch&) {
    auto* home = new QLabel("inicio");
    home->setObjectName("home");
    home->setFocusPolicy(Qt::StrongFocus);
    return home;
  });
  registry.add("CatalogPage", [](Scope&, const RouteMatch&) {
    auto* page = new QLabel("productos");
    page->setObjectName("catalog");
    page->setFocusPolicy(Qt::StrongFocus);
    return page;
  });
  RouterView view(router, registry.builderFor(scope));
  view.resize(400, 300);
  view.show();
  for (const auto& key : {std::pair{Qt::Key_Escape, Qt::NoModifier}, std::pair{Qt::Key_Left, Qt::AltModifier}}) {
    router.go("/catalog");
    ASSERT_FALSE(router.canPop());
    QTest::keyClick(view.currentPage(), key.first, key.second);
    EXPECT_EQ(view.currentPage()->objectName(), "home");
    EXPECT_EQ(router.location(), "/home");
  }
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(view.currentPage(), &escape);
  EXPECT_FALSE(escape.isAccepted()) << "at the home there is nowhere back to go";
  EXPECT_EQ(router.location(), "/home");
}

// A focused control that the page hides (a bar button folded away when the window
// narrows) leaves the keyboard in the page, not on what follows the page in the window.
TEST(RouterView, AHiddenFocusedControlLeavesTheKeyboardInThePage) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/catalog");
  PageRegistry registry;
  const auto pageWith = [](bool field) {
    auto* page = new QWidget;
    page->setObjectName("catalog");
    auto* column = new QVBoxLayout(page);
    if (field) {
      auto* edit = new QLineEdit(page);
      edit->setObjectName("field");
      column->addWidget(edit);
    }
    auto* action = new QPushButton("Nuevo producto", page);
    action->setObjectName("barAction");
    column->addWidget(action);
    return page;
  };
  for (const bool field : {true, false}) {
    SCOPED_TRACE(field ? "a page with a field" : "a page without fields");
    registry.add("CatalogPage", [&](Scope&, const RouteMatch&) { return pageWith(field); });
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* view = new RouterView(router, registry.builderFor(scope), &window);
    column->addWidget(view);
    auto* bell = new QToolButton(&window);  // after the page in the window's chain
    bell->setObjectName("bell");
    column->addWidget(bell);
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    test::flushEvents();  // the page has settled in
    auto* action = view->currentPage()->findChild<QPushButton*>("barAction");
    action->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return action->hasFocus(); }));

    action->hide();
    test::flushEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_NE(focused, bell);
    if (field) {
      EXPECT_EQ(focused->objectName(), "field");
    } else {
      EXPECT_EQ(focused, view->currentPage());
    }
  }
}

// A fade page shows through a cover of the colour behind it that thins with the fade,
// and as itself, with nothing over it, once the fade is over.
TEST(RouterView, AFadePageShowsThroughACoverThatThinsWithTheFade) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  PageRegistry registry;
  const auto black = [] {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Qt::black);
    page->setPalette(palette);
    return page;
  };
  registry.add("HomePage", [&](Scope&, const RouteMatch&) { return new QWidget; });
  registry.add("CategoriesPage", [&](Scope&, const RouteMatch&) { return black(); });
  RouterView view(router, registry.builderFor(scope));
  view.resize(200, 100);
  view.show();
  router.go("/categories");  // the whole stack replaced: it still fades in
  QWidget* page = view.currentPage();
  auto* cover = page->findChild<QWidget*>(QStringLiteral("PageFadeCover"));
  ASSERT_NE(cover, nullptr);
  auto* fade = cover->findChild<QVariantAnimation*>();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(cover->geometry(), page->rect());
  const QColor behind = AppTheme::of(page).colors.scaffoldBackground;
  const auto shown = [&] { return view.grab().toImage().pixelColor(100, 50); };
  EXPECT_EQ(shown(), behind) << "nothing of the page as the fade starts";
  fade->setCurrentTime(AppRouter::kFadeInMs / 2);
  EXPECT_NEAR(shown().red(), behind.red() / 2, 3) << "halfway";
  EXPECT_NEAR(shown().blue(), behind.blue() / 2, 3) << "halfway";
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(100, 50));  // the cover takes no click
  fade->setCurrentTime(AppRouter::kFadeInMs);
  test::flushEvents();
  EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("PageFadeCover")), nullptr);
  EXPECT_EQ(shown(), QColor(Qt::black));
}

// Every route change the user makes from outside a page that holds typed changes asks
// "Descartar cambios" first when it drops the page (a title bar's button); one that only
// goes over it (a notice's link, opened a little later) keeps it below, as it was, and
// asks once a change would drop it from there; one the page makes itself once it saved
// leaves at once.
TEST(RouterView, EveryRouteChangeFromOutsideAnEditedPageAsksFirst) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  PageRegistry registry;
  registry.add("HomePage", [](Scope&, const RouteMatch&) { return new QLabel("inicio"); });
  registry.add("CatalogPage", [&router](Scope&, const RouteMatch&) {
    auto* page = new QWidget;
    page->setObjectName("form");
    auto* column = new QVBoxLayout(page);
    for (const char* name : {"name", "sku"}) {
      auto* field = new QLineEdit(page);
      field->setObjectName(name);
      column->addWidget(field);
    }
    auto* save = new QPushButton("Guardar", page);
    save->setObjectName("save");
    QObject::connect(save, &QPushButton::clicked, page, [&router] { router.pop(); });
    column->addWidget(save);
    watchPageForDiscard(page);
    return page;
  });
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* titleBar = new QPushButton("Inicio", &window);
  auto* notice = new QPushButton("Ver aviso", &window);
  column->addWidget(titleBar);
  column->addWidget(notice);
  auto* view = new RouterView(router, registry.builderFor(scope), &window);
  column->addWidget(view);
  QObject::connect(titleBar, &QPushButton::clicked, &window, [&router] { router.go("/home"); });
  QObject::connect(notice, &QPushButton::clicked, &window,
                   [&router] { QTimer::singleShot(0, [&router] { router.push("/home"); }); });
  window.resize(500, 400);
  window.show();
  const auto openAndType = [&] {
    router.push("/catalog");
    test::flushEvents();
    auto* name = view->currentPage()->findChild<QLineEdit*>("name");
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClicks(name, "pan");
  };
  const auto answer = [](const char* objectName, const QString& text) {
    const QList<ModalOverlay*> open = ModalOverlay::openOverlays();
    if (open.size() != 1) return false;
    for (QPushButton* b : open.first()->findChildren<QPushButton*>())
      if (b->objectName() == objectName || b->text() == text) {
        b->click();
        test::flushEvents();
        return true;
      }
    return false;
  };

  openAndType();
  QTest::mouseClick(titleBar, Qt::LeftButton);
  test::flushEvents();
  EXPECT_EQ(router.location(), "/catalog") << "left without asking";
  ASSERT_TRUE(answer("", "Cancelar"));
  EXPECT_EQ(router.location(), "/catalog");
  EXPECT_EQ(view->currentPage()->findChild<QLineEdit*>("name")->text(), "pan");
  QTest::mouseClick(titleBar, Qt::LeftButton);
  test::flushEvents();
  ASSERT_TRUE(answer("DiscardChangesConfirmButton", "Descartar"));
  EXPECT_EQ(router.location(), "/home");
  router.go("/home");

  // The notice goes over the page: nothing asked, and back from it the typing is there.
  openAndType();
  QPointer<QWidget> edited = view->currentPage();
  QTest::mouseClick(notice, Qt::LeftButton);
  test::flushEvents();
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty()) << "a page opened over the form asked, though nothing goes";
  EXPECT_EQ(router.location(), "/home");
  // The title bar from there drops the form under the notice's page: it asks.
  QTest::mouseClick(titleBar, Qt::LeftButton);
  test::flushEvents();
  ASSERT_TRUE(answer("", "Cancelar")) << "the form under the notice's page went without asking";
  router.pop();
  test::flushEvents();
  EXPECT_EQ(router.location(), "/catalog");
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->findChild<QLineEdit*>("name")->text(), "pan");
  router.go("/home");
  ASSERT_TRUE(answer("DiscardChangesConfirmButton", "Descartar"));
  router.go("/home");

  // Saved: the page leaves by itself, and nothing asks.
  openAndType();
  QTest::mouseClick(view->currentPage()->findChild<QPushButton*>("save"), Qt::LeftButton);
  test::flushEvents();
  EXPECT_TRUE(ModalOverlay::openOverlays().isEmpty());
  EXPECT_EQ(router.location(), "/home");
}

// A page shown again once the page pushed over it closes asks for its data again, as F5
// would (what the pushed page changed shows without it); a page merely covered, or built
// afresh, runs no extra refresh.
TEST(RouterView, APageShownAgainAfterAPushedPageClosesRefreshes) {
  Scope scope;
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  PageRegistry registry;
  int refreshes = 0;
  registry.add("HomePage", [&refreshes](Scope&, const RouteMatch&) {
    auto* page = new QLabel("inicio");
    refreshAction(page, [&refreshes] { ++refreshes; })->setParent(page);
    return page;
  });
  registry.add("CatalogPage", [](Scope&, const RouteMatch&) { return new QLabel("catálogo"); });
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* view = new RouterView(router, registry.builderFor(scope), &window);
  column->addWidget(view);
  window.resize(500, 400);
  window.show();
  test::flushEvents();
  EXPECT_EQ(refreshes, 0) << "a page built afresh refreshed";
  router.push("/catalog");
  test::flushEvents();
  EXPECT_EQ(refreshes, 0) << "a page covered by another refreshed";
  router.pop();
  test::flushEvents();
  EXPECT_EQ(refreshes, 1) << "the page shown again was not asked again";
}
