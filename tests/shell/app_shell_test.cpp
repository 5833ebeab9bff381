// The module shell: menu column or drawer at the desktop boundary, a module without
// menu, selection and navigation of the menu, groups, and the page bar's leading element.
#include "core/widgets/app_shell/app_shell.h"
#include "core/widgets/app_shell/app_shell_menu.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/router/view/router_view.h"
#include "core/router/router_provider.h"
#include "feature_list.h"
#include "shell_test_support.h"

#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>

#include <QtTest/QTest>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// Shared ground for the shell tests: a page with its bar inside a products module shell, plus ways
// to read the menu's labels and find an open drawer. A test changes one input, such as the window
// width, the session keys or the location, and then reads the result from the side menu, the
// drawer and the bar's leading element, which have to agree with each other.
class AppShellTest : public ShellTest {
 protected:
  // A module page with its page bar, inside the shell of the products module.
  ModuleShell* productsShell(AppRouter& router, const QString& current, AppShellPageBar** bar = nullptr) {
    // The bar is built before any shell exists and is given only the router and a title. What it
    // shows as its leading element therefore depends on where the page ends up, so tests read it
    // after host() has put the shell in a window.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* pageBar = new AppShellPageBar(router, QStringLiteral("Stock"));
    column->addWidget(pageBar);
    column->addStretch(1);
    // The out-parameter is a plain pointer to a widget inside the page, good only as long as that
    // page lives.
    if (bar) *bar = pageBar;
    // The current path is handed over separately from the router. A caller that checks selection
    // has to pass the path its router stands at, or the menu and the location tell different
    // stories.
    return new ModuleShell(scope, router, QStringLiteral("Productos"), moduleSections(QStringLiteral("catalog")), current, page);
  }

  // Keeps the order of the menu, so comparisons made with this list check order as well as
  // content.
  static QStringList labels(const AppShellMenu* menu) {
    QStringList out;
    for (const ShellMenuItem* i : menu->items()) out.append(i->label());
    return out;
  }

  static ShellMenuDrawer* openDrawer() {
    // Searches the application's open overlays and not one shell, so a drawer left open by an
    // earlier step would be found too. A null result is what the tests take as "no drawer is
    // open".
    for (ModalOverlay* o : ModalOverlay::openOverlays())
      if (auto* d = qobject_cast<ShellMenuDrawer*>(o)) return d;
    return nullptr;
  }
};

// A page table without pages (the features take their routes one by one): every route
// is a placeholder inside its module's frame, with a page bar that leads back.
TEST_F(AppShellTest, RoutesWithoutTheirPageShowTheirTitleInTheFrameAndAWayBack) {
  signIn();
  std::shared_ptr<AppRouter> router = makeRouter(QStringLiteral("/purchases"));
  PageRegistry pages;
  // The scope and the registry get the same router as the view, so whatever the frames do through
  // the scope moves the view under test. Router and frame builder are both set before the first
  // page is built.
  scope.overrideValue(routerProvider, router);
  pages.setRouter(router.get());
  pages.setFrameBuilder(moduleFrame);
  auto* view = new RouterView(*router, pages.builderFor(scope));
  host(view, 1024, 700);

  auto* frame = qobject_cast<ModuleShell*>(view->currentPage());
  ASSERT_NE(frame, nullptr) << "the orders are shown inside the purchases frame";
  // Gives an empty string when there is no title label, so a missing placeholder shows up as a
  // failed comparison and not as a null dereference.
  auto titleOf = [](QWidget* w) {
    auto* title = w->findChild<QLabel*>(QStringLiteral("PlaceholderTitle"));
    return title ? title->text() : QString();
  };
  EXPECT_EQ(titleOf(frame), QStringLiteral("Órdenes"));
  EXPECT_EQ(frame->findChild<QLabel*>(QStringLiteral("PlaceholderNote"))->text(), QStringLiteral("Disponible próximamente"));
  auto* bar = frame->findChild<AppShellPageBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->leading(), AppShellPageBar::Leading::menu) << "at 1024 the menu button opens the drawer";

  // Another section of the module: the same frame, only the page inside fades in.
  QWidget* before = frame->shell()->child();
  router->go(QStringLiteral("/purchases/suppliers"));
  EXPECT_EQ(view->currentPage(), frame);
  EXPECT_NE(frame->shell()->child(), before);
  EXPECT_EQ(titleOf(frame->shell()->child()), QStringLiteral("Proveedores"));
  // Looking at direct children only makes this the cover of the inner page itself. A cover laid
  // over the whole frame, or one nested deeper in the page, would not be found.
  auto* cover = frame->shell()->child()->findChild<QWidget*>(QStringLiteral("PageFadeCover"), Qt::FindDirectChildrenOnly);
  ASSERT_NE(cover, nullptr);
  EXPECT_EQ(cover->geometry(), frame->shell()->child()->rect()) << "only the page inside fades";
  EXPECT_EQ(frame->shell()->currentRoute(), QStringLiteral("/purchases/suppliers"));
  // The frame was built for the orders and has since been kept, so the selected entry in the
  // drawer proves that its menu follows the new route and not the one it started with.
  frame->shell()->openMenu();
  flushEvents();
  ShellMenuDrawer* drawer = openDrawer();
  ASSERT_NE(drawer, nullptr);
  EXPECT_TRUE(drawer->menu()->item(QStringLiteral("Proveedores"))->isSelected());
  // Dismissed, with events run, before the next navigation replaces the frame this drawer was
  // opened from.
  drawer->dismiss();
  flushEvents();

  // Settings pages sit in the settings frame; a page outside any frame goes back home.
  router->go(QStringLiteral("/settings/stores"));
  auto* settings = qobject_cast<ModuleShell*>(view->currentPage());
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->shell()->title(), QStringLiteral("Configuración"));
  EXPECT_EQ(settings->shell()->currentRoute(), QStringLiteral("/settings/stores"));
  // This path starts like the purchases routes yet has no frame, so a frame cannot be inferred
  // from the first segment of a path.
  router->go(QStringLiteral("/purchases/new"));
  EXPECT_EQ(qobject_cast<ModuleShell*>(view->currentPage()), nullptr);
  EXPECT_EQ(titleOf(view->currentPage()), QStringLiteral("Nueva compra"));
  auto* plainBar = view->currentPage()->findChild<AppShellPageBar*>();
  ASSERT_NE(plainBar, nullptr);
  EXPECT_EQ(plainBar->leading(), AppShellPageBar::Leading::back);
}

// The view builds only through the builder it was given: each new stack entry with its
// frame, another section of the module on screen as a page alone inside the kept frame,
// and nothing for an entry uncovered again.
TEST_F(AppShellTest, TheViewBuildsNewEntriesFramedAndSectionsOfTheShownModuleAlone) {
  signIn();
  std::shared_ptr<AppRouter> router = makeRouter(QStringLiteral("/catalog"));
  PageRegistry pages;
  registerFeatures(scope, pages);
  scope.overrideValue(routerProvider, router);
  pages.setRouter(router.get());
  pages.setFrameBuilder(moduleFrame);
  // The real builder still makes the pages; the recording one below only notes which of its two
  // functions was called and then forwards the match.
  const PageBuilder app = pages.builderFor(scope);
  QStringList calls;
  // A PageBuilder holds two functions: the first gives a page in its frame, the second the page
  // alone. Both lambdas capture by reference, so the list and the real builder have to be alive
  // during every navigation of the view.
  const PageBuilder recording{[&](const RouteMatch& match) {
                                calls << QStringLiteral("framed ") + match.matchedLocation;
                                return app.build(match);
                              },
                              [&](const RouteMatch& match) {
                                calls << QStringLiteral("alone ") + match.matchedLocation;
                                return app.buildPage(match);
                              }};
  auto* view = new RouterView(*router, recording);
  host(view, 1024, 700);
  // Four steps follow the first page. Stock belongs to the module on screen, so it is built alone;
  // the pushed categories are a new entry, built framed; the pop uncovers the stock page without a
  // build; the settings are another module, framed again. Five locations shown, four calls
  // recorded.
  router->go(QStringLiteral("/catalog/stock"));
  router->push(QStringLiteral("/categories"));
  router->pop();
  router->go(QStringLiteral("/settings/stores"));
  EXPECT_EQ(calls, (QStringList{QStringLiteral("framed /catalog"), QStringLiteral("alone /catalog/stock"),
                                QStringLiteral("framed /categories"), QStringLiteral("framed /settings/stores")}));
  EXPECT_NE(qobject_cast<ModuleShell*>(view->currentPage()), nullptr);
}

TEST_F(AppShellTest, MenuIsAColumnAbove1024AndADrawerAtOrBelow) {
  signIn();
  auto router = makeRouter(QStringLiteral("/catalog/stock"));
  struct Case {
    int width;
    bool wide;
    AppShellPageBar::Leading leading;
  };
  // The two widths sit on either side of the boundary: 1024 still counts as narrow and 1025 is the
  // first wide one. An off-by-one in the comparison fails exactly one of the passes.
  for (const Case& c : {Case{1024, false, AppShellPageBar::Leading::menu}, Case{1025, true, AppShellPageBar::Leading::none}}) {
    SCOPED_TRACE(c.width);
    AppShellPageBar* bar = nullptr;
    ModuleShell* shell = productsShell(*router, QStringLiteral("/catalog/stock"), &bar);
    host(shell, c.width);
    AppShell* app = shell->shell();
    EXPECT_TRUE(app->hasMenu());
    EXPECT_EQ(app->isWide(), c.wide);
    // The scope offered to the widgets inside the shell must agree with the shell itself, since
    // the page bar has to pick its leading element to match.
    EXPECT_EQ(app->shellScope()->wide(), c.wide);
    EXPECT_EQ(bar->leading(), c.leading);
    // The fixed column and the menu button exclude each other: a wide shell has the column and a
    // bar without a button, a narrow one the button and no column.
    if (c.wide) {
      ASSERT_NE(app->sideMenu(), nullptr);
      EXPECT_EQ(app->sideMenu()->width(), AppShell::kMenuWidth);
      EXPECT_EQ(bar->leadingButton(), nullptr);
      app->openMenu();  // no drawer beside the fixed column
      EXPECT_EQ(openDrawer(), nullptr);
    } else {
      EXPECT_EQ(app->sideMenu(), nullptr);
      ASSERT_NE(bar->leadingButton(), nullptr);
      EXPECT_EQ(bar->leadingButton()->toolTip(), QStringLiteral("Menú"));
    }
  }
}

TEST_F(AppShellTest, CrossingTheBoundaryMovesTheMenuAndUpdatesThePageBar) {
  signIn();
  auto router = makeRouter(QStringLiteral("/catalog/stock"));
  AppShellPageBar* bar = nullptr;
  ModuleShell* shell = productsShell(*router, QStringLiteral("/catalog/stock"), &bar);
  // Keeps the window, because the test resizes that and lets the new width reach the shell through
  // it.
  QWidget* window = host(shell, 1280);
  ASSERT_NE(shell->shell()->sideMenu(), nullptr);
  EXPECT_EQ(bar->leading(), AppShellPageBar::Leading::none);

  // The shell starts wide, goes narrow and comes back, so both directions are covered. The side
  // menu is null in between, so a pointer to it must be fetched again after each crossing.
  window->resize(1024, 760);
  flushEvents();
  EXPECT_EQ(shell->shell()->sideMenu(), nullptr);
  EXPECT_EQ(bar->leading(), AppShellPageBar::Leading::menu);

  window->resize(1025, 760);
  flushEvents();
  EXPECT_NE(shell->shell()->sideMenu(), nullptr);
  EXPECT_EQ(bar->leading(), AppShellPageBar::Leading::none);
}

TEST_F(AppShellTest, DrawerEntryClosesTheDrawerBeforeTheLocationChanges) {
  signIn();
  auto router = makeRouter(QStringLiteral("/catalog/stock"));
  AppShellPageBar* bar = nullptr;
  ModuleShell* shell = productsShell(*router, QStringLiteral("/catalog/stock"), &bar);
  // At 900 px the shell is narrow, which is why the bar has a leading button to click.
  host(shell, 900);
  QTest::mouseClick(bar->leadingButton(), Qt::LeftButton);
  flushEvents();
  ShellMenuDrawer* drawer = openDrawer();
  ASSERT_NE(drawer, nullptr);
  EXPECT_EQ(drawer->panel()->geometry().left(), 0);  // the leading edge

  // Starts as true so that the check below also fails if the router never reports a change; only a
  // notification that finds the drawer closed can turn it false.
  bool drawerOpenAtNavigation = true;
  QObject::connect(router.get(), &NotifierBase::changed, [&] { drawerOpenAtNavigation = openDrawer() != nullptr; });
  QTest::mouseClick(drawer->menu()->item(QStringLiteral("Servicios")), Qt::LeftButton);
  EXPECT_FALSE(drawerOpenAtNavigation);
  EXPECT_EQ(router->location(), QStringLiteral("/catalog/services"));
  EXPECT_EQ(router->state().stack.size(), 1);  // replaced, not pushed
}

TEST_F(AppShellTest, OneKeptSectionMeansNoMenuAndABackButtonHome) {
  // The module key together with one section key keeps just that section. The module key alone
  // would list them all.
  signIn({QStringLiteral("catalog"), QStringLiteral("catalog.stock")});
  auto router = makeRouter(QStringLiteral("/catalog/stock"));
  AppShellPageBar* bar = nullptr;
  ModuleShell* shell = productsShell(*router, QStringLiteral("/catalog/stock"), &bar);
  // Wide enough for the column, so its absence comes from the single destination and not from the
  // width.
  host(shell, 1400);
  EXPECT_EQ(shell->shell()->destinations().size(), 1);
  EXPECT_FALSE(shell->shell()->hasMenu());
  EXPECT_EQ(shell->shell()->sideMenu(), nullptr);
  // Asking for the menu when there is none must do nothing, just as it does beside a fixed column.
  shell->shell()->openMenu();
  EXPECT_EQ(openDrawer(), nullptr);
  ASSERT_EQ(bar->leading(), AppShellPageBar::Leading::back);
  QTest::mouseClick(bar->leadingButton(), Qt::LeftButton);
  EXPECT_EQ(router->location(), QStringLiteral("/home"));

  // A second kept section brings the menu back while the page stays.
  signIn({QStringLiteral("catalog"), QStringLiteral("catalog.stock"), QStringLiteral("catalog.counts")});
  // The shell was hosted directly and not through a RouterView, so it is still on screen although
  // the router has gone home. The new session alone has to rebuild the destinations, the column
  // and the bar.
  flushEvents();
  EXPECT_EQ(shell->shell()->destinations().size(), 2);
  EXPECT_NE(shell->shell()->sideMenu(), nullptr);
  EXPECT_EQ(bar->leading(), AppShellPageBar::Leading::none);
}

TEST_F(AppShellTest, WithoutSectionKeysEverySectionIsListed) {
  // No keys at all and a module key without section keys both mean an unrestricted module. The
  // menu then holds six sections after "Inicio", which the menu adds itself and which is not
  // counted among the shell's destinations.
  for (const QStringList& keys : {QStringList(), QStringList{QStringLiteral("catalog")}}) {
    SCOPED_TRACE(keys.join(QLatin1Char(',')).toStdString());
    signIn(keys);
    auto router = makeRouter(QStringLiteral("/catalog"));
    ModuleShell* shell = productsShell(*router, QStringLiteral("/catalog"));
    host(shell, 1300);
    ASSERT_NE(shell->shell()->sideMenu(), nullptr);
    EXPECT_EQ(labels(shell->shell()->sideMenu()),
              (QStringList{QStringLiteral("Inicio"), QStringLiteral("Catálogo"), QStringLiteral("Servicios"),
                           QStringLiteral("Precios"), QStringLiteral("Stock"), QStringLiteral("Inventarios"),
                           QStringLiteral("Movimientos")}));
    EXPECT_TRUE(shell->shell()->sideMenu()->groupHeadings().isEmpty());
  }
}

TEST_F(AppShellTest, OnlyTheEntryOfTheCurrentPathIsSelectedAndItCannotBeTapped) {
  signIn();
  auto router = makeRouter(QStringLiteral("/catalog/stock"));
  ModuleShell* shell = productsShell(*router, QStringLiteral("/catalog/stock"));
  host(shell, 1300);
  AppShellMenu* menu = shell->shell()->sideMenu();
  ASSERT_NE(menu, nullptr);
  // Comparing the two conditions checks both sides at once: the stock entry has to be selected and
  // the others must not be.
  for (ShellMenuItem* item : menu->items())
    EXPECT_EQ(item->isSelected(), item->label() == QStringLiteral("Stock")) << item->label().toStdString();

  // Counts router notifications, which also catches a navigation to the same location that
  // comparing paths would miss.
  int changes = 0;
  QObject::connect(router.get(), &NotifierBase::changed, [&] { ++changes; });
  QTest::mouseClick(menu->item(QStringLiteral("Stock")), Qt::LeftButton);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(menu->item(QStringLiteral("Stock"))->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(menu->item(QStringLiteral("Precios"))->cursor().shape(), Qt::PointingHandCursor);

  // The home entry is no section of the module, but it navigates like the others.
  QTest::mouseClick(menu->item(QStringLiteral("Inicio")), Qt::LeftButton);
  EXPECT_EQ(router->location(), QStringLiteral("/home"));

  // A detail page below a section selects nothing, and every entry can be tapped.
  auto detailRouter = makeRouter(QStringLiteral("/catalog/counts/7"));
  // The selection compares whole paths: "/catalog/counts/7" is below "/catalog/counts" but not
  // equal to it. The inventories entry thus stays clickable and leads from the detail back to its
  // list.
  ModuleShell* detail = productsShell(*detailRouter, QStringLiteral("/catalog/counts/7"));
  host(detail, 1300);
  for (ShellMenuItem* item : detail->shell()->sideMenu()->items()) EXPECT_FALSE(item->isSelected());
  QTest::mouseClick(detail->shell()->sideMenu()->item(QStringLiteral("Inventarios")), Qt::LeftButton);
  EXPECT_EQ(detailRouter->location(), QStringLiteral("/catalog/counts"));
}

// A label that one line of the menu column cannot hold takes two before it is cut.
TEST_F(AppShellTest, LongMenuLabelsTakeTwoLinesBeforeTheyAreCut) {
  // Where a label breaks depends on glyph widths, so the expected lines hold only with the
  // application's own fonts loaded.
  loadAppFonts();
  auto router = makeRouter(QStringLiteral("/settings/stores"));
  ModuleShell* shell = productsShell(*router, QStringLiteral("/catalog/stock"));
  host(shell, 1300);
  // The width is read from a real entry of the column, so the loose items below wrap as they would
  // in the menu without a copied number that could go stale.
  const int itemWidth = shell->shell()->sideMenu()->items().first()->width();
  const struct {
    const char* label;
    QStringList lines;
  } cases[] = {
      {"Stock", {"Stock"}},
      {"Preferencias del sistema", {"Preferencias del", "sistema"}},
  };
  for (const auto& c : cases) {
    // Built without a parent or layout, so the item has to be given its size before it can tell
    // which lines it shows.
    ShellMenuItem item(QString::fromUtf8(c.label), QStringLiteral("tune"), false);
    item.resize(itemWidth, ShellMenuItem::kHeight);
    EXPECT_EQ(item.shownLines(), c.lines) << c.label;
  }
  ShellMenuItem endless(QStringLiteral("Configuración de las notificaciones del sistema y de sus grupos de envío"),
                        QStringLiteral("tune"), false);
  endless.resize(itemWidth, ShellMenuItem::kHeight);
  // Text too long for two lines falls back to a single line ending in an ellipsis, and not to two
  // lines with the second one cut.
  ASSERT_EQ(endless.shownLines().size(), 1);
  EXPECT_TRUE(endless.shownLines().first().endsWith(QChar(0x2026))) << "what two lines cannot hold is cut";
}

TEST_F(AppShellTest, GroupedEntriesFollowTheirGroupsInOrderOfFirstAppearance) {
  auto router = makeRouter(QStringLiteral("/settings/stores"));
  // An empty optional as the group means the entry belongs to none.
  const auto entry = [](const char* label, const char* route, std::optional<QString> group) {
    return AppShellDestination{QString::fromUtf8(label), QStringLiteral("tune"), QString::fromUtf8(route), group};
  };
  const QString org = QStringLiteral("Organización");
  const QString ops = QStringLiteral("Operación");
  // The input mixes the groups on purpose: organisation, operation, organisation, none. The third
  // entry has to move up beside the first, ahead of the terminals that were listed before it.
  AppShellMenu menu(*router,
                    {entry("Compañía", "/settings", org), entry("Terminales", "/settings/terminals", ops),
                     entry("Sucursales", "/settings/stores", org), entry("Periféricos", "/settings/peripherals", {})},
                    QStringLiteral("/settings/stores"), QStringLiteral("Configuración"));
  // Headings are shown in capitals, accents included, and the entry without a group adds none.
  // That entry is last in the input as well as in the menu.
  EXPECT_EQ(menu.groupHeadings(), (QStringList{QStringLiteral("ORGANIZACIÓN"), QStringLiteral("OPERACIÓN")}));
  EXPECT_EQ(labels(&menu), (QStringList{QStringLiteral("Inicio"), QStringLiteral("Compañía"), QStringLiteral("Sucursales"),
                                        QStringLiteral("Terminales"), QStringLiteral("Periféricos")}));
  EXPECT_TRUE(menu.item(QStringLiteral("Sucursales"))->isSelected());
}

TEST_F(AppShellTest, PageBarOutsideAnyShellGoesHome) {
  auto router = makeRouter(QStringLiteral("/categories"));
  auto* bar = new AppShellPageBar(*router, QStringLiteral("Categorías"));
  // At this width a bar inside a shell with a menu would show no leading element. Outside a shell
  // the width does not matter, and the bar offers the way back.
  host(bar, 1300);
  EXPECT_EQ(bar->height(), AppShellPageBar::kHeight);
  ASSERT_EQ(bar->leading(), AppShellPageBar::Leading::back);
  QTest::mouseClick(bar->leadingButton(), Qt::LeftButton);
  EXPECT_EQ(router->location(), QStringLiteral("/home"));
}

}  // namespace
}  // namespace morvia::test
