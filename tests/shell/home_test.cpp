// The home dashboard: greeting by hour, module cards by permission set and where they
// lead, the card grid, loading and error states, and screenshots of the frame.
#include "core/widgets/app_footer.h"
#include "core/widgets/app_shell/app_shell.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/drop_shadow.h"
#include "core/widgets/window_title_bar.h"
#include "core/providers/preferences_provider.h"
#include "core/router/router_provider.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/home/presentation/providers/dev_tools_unlocked_provider.h"
#include "features/home/presentation/providers/home_dashboard_provider.h"
#include "features/home/presentation/widgets/active_store_label.h"
#include "features/home/presentation/widgets/module_card.h"
#include "database/daos/device_info_dao.h"
#include "shell_test_support.h"

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace morvia::test {
namespace {

// Keeps the order of the cards, so lists compared through it check the sequence on screen and not
// just which cards exist.
QStringList titles(const QList<ModuleCard*>& cards) {
  QStringList out;
  for (const ModuleCard* c : cards) out.append(c->title());
  return out;
}

// Runs the home page on inputs the test controls. The store and the organisation are fields of the
// fixture, each with its own change signal, while the session is the real one of the scope. A test
// edits a field, emits the signal and reads what the page shows.
class HomeTest : public ShellTest {
 protected:
  void SetUp() override {
    // The base has to run first, since the overrides below need the scope it prepares.
    ShellTest::SetUp();
    loadAppFonts();
    // The inputs carry functions that read the fixture's fields at the time of the call, not
    // copies of their values. That lets a test change a field after the page has been built.
    scope.overrideFactory(homeDashboardInputsProvider, Provider<HomeDashboardInputs>::Factory([this](Scope& s) {
                            auto inputs = std::make_shared<HomeDashboardInputs>();
                            inputs->session = s.read(sessionProvider);
                            inputs->store = {this->storeChanges, [this] { return store; }};
                            inputs->org = {this->orgChanges, [this] { return org; }};
                            // Stands in for the lookup that the retry button starts: it counts the
                            // call, swaps in the prepared result if there is one, and emits in
                            // either case so that the page reads again.
                            inputs->reloadOrg = [this] {
                              ++orgReloads;
                              if (orgAfterReload) org = *orgAfterReload;
                              Q_EMIT this->orgChanges->changed();
                            };
                            return inputs;
                          }));
  }

  // This terminal, enrolled in a store of that name.
  static DeviceInfoEntity terminalOf(const QString& storeName) {
    // Only the store name varies between tests. No store address is set here, so a label built
    // from this record shows the name alone.
    DeviceInfoEntity record;
    record.id = QStringLiteral("dev-1");
    record.storeId = QStringLiteral("store-1");
    record.storeName = storeName;
    record.name = QStringLiteral("Caja 1");
    record.certFingerprint = QStringLiteral("fp");
    record.createdAt = QStringLiteral("2026-03-01T10:00:00Z");
    return record;
  }

  // The page works on a reference to the router, so the caller owns the router and has to keep it
  // while the page is used. Whatever router the pointer held before is dropped.
  HomePage* homePage(std::unique_ptr<AppRouter>& router, int width = 1280) {
    router = makeRouter(QStringLiteral("/home"));
    auto* page = new HomePage(scope, *router);
    host(page, width, 800);
    return page;
  }

  void setStore(AsyncValue<std::optional<HomeStoreInfo>> value) {
    // The value is assigned before the signal goes out, because listeners read the field while the
    // signal is being delivered. The other way round they would see the old state.
    store = std::move(value);
    Q_EMIT storeChanges->changed();
  }
  void setOrg(AsyncValue<std::optional<HomeOrgInfo>> value) {
    // Same order as for the store: first the value, then the signal.
    org = std::move(value);
    Q_EMIT orgChanges->changed();
  }

  // Shared pointers, because the inputs given to the page hold these signals as well as the
  // fixture does.
  std::shared_ptr<NotifierBase> storeChanges = std::make_shared<NotifierBase>();
  std::shared_ptr<NotifierBase> orgChanges = std::make_shared<NotifierBase>();
  // Store and organisation start out loaded, so a sign-in is all it takes to reach the dashboard.
  // The optional inside the loaded value sets "loaded, but there is none" apart from "still
  // loading".
  AsyncValue<std::optional<HomeStoreInfo>> store = AsyncValue<std::optional<HomeStoreInfo>>::data(
      HomeStoreInfo{QStringLiteral("Sucursal Centro"), QStringLiteral("Av. Libertador 1450, Santiago")});
  AsyncValue<std::optional<HomeOrgInfo>> org =
      AsyncValue<std::optional<HomeOrgInfo>>::data(HomeOrgInfo{QStringLiteral("Almacén Los Aromos"), QString()});
  // Left empty, a reload keeps the current organisation state and only announces a change.
  std::optional<AsyncValue<std::optional<HomeOrgInfo>>> orgAfterReload;
  int orgReloads = 0;
};

TEST(HomeGreeting, FollowsTheLocalHour) {
  // The space before the hand belongs to this suffix. With an empty name the greeting therefore
  // has two spaces between the comma and the hand, as the last check of this test expects.
  const QString hand = QStringLiteral(" \U0001F44B");
  const struct {
    int hour, minute;
    const char* salute;
  } cases[] = {{11, 59, "Buenos días, "},   {12, 0, "Buenas tardes, "}, {18, 59, "Buenas tardes, "},
               {19, 0, "Buenas noches, "}, {23, 59, "Buenas noches, "}, {0, 0, "Buenos días, "}};
  // The cases stand on both sides of the limits: 11:59 is still morning and 12:00 afternoon, 18:59
  // still afternoon and 19:00 evening. Evening ends at midnight, so 0:00 is greeted as morning.
  for (const auto& c : cases) {
    const QDateTime at(QDate(2026, 3, 2), QTime(c.hour, c.minute));
    EXPECT_EQ(homeGreeting(QStringLiteral("Ana"), at), QString::fromUtf8(c.salute) + QStringLiteral("Ana") + hand)
        << c.hour << ":" << c.minute;
  }
  // Leading blanks are skipped and a tab ends the name just as a space does. A name of blanks only
  // gives an empty string, which the greeting has to accept.
  EXPECT_EQ(homeFirstName(QStringLiteral("  Ana \t María   Pérez ")), QStringLiteral("Ana"));
  EXPECT_EQ(homeFirstName(QStringLiteral("   ")), QString());
  EXPECT_EQ(homeGreeting(homeFirstName(QStringLiteral("   ")), QDateTime(QDate(2026, 3, 2), QTime(8, 0))),
            QStringLiteral("Buenos días, ") + hand);
}

TEST_F(HomeTest, HeaderGreetsByTheClockAndShowsTheOrganisationAndStore) {
  // Set before the page is built, as nothing later in the test tells the page that the hour has
  // changed.
  clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(19, 30)));
  // The uneven blanks in the full name check that the page passes it through the first-name rule
  // before greeting.
  signIn({}, QStringLiteral("  Ana   María Pérez"));
  std::unique_ptr<AppRouter> router;
  HomePage* page = homePage(router);
  ASSERT_EQ(page->shown(), HomePage::Shown::dashboard);
  EXPECT_EQ(page->greeting(), QStringLiteral("Buenas noches, Ana \U0001F44B"));
  EXPECT_EQ(page->organisationName(), QStringLiteral("Almacén Los Aromos"));
  auto* storeLabel = page->findChild<ActiveStoreLabel*>();
  ASSERT_NE(storeLabel, nullptr);
  EXPECT_EQ(storeLabel->line(), QStringLiteral("Sucursal Centro · Av. Libertador 1450, Santiago"));
  ASSERT_NE(page->footer(), nullptr);

  // Saving the company settings reaches the home without leaving it.
  setOrg(AsyncValue<std::optional<HomeOrgInfo>>::data(HomeOrgInfo{QStringLiteral("Aromos SpA"), QString()}));
  EXPECT_EQ(page->organisationName(), QStringLiteral("Aromos SpA"));
  // No record, or one still loading: the product name.
  setOrg(AsyncValue<std::optional<HomeOrgInfo>>::loading());
  EXPECT_EQ(page->organisationName(), QStringLiteral("Morvia"));

  // A missing store name becomes a dash, while a missing address is left out together with its
  // separator. Both empty thus give the dash alone.
  EXPECT_EQ(ActiveStoreLabel::lineFor(QString(), QString()), QStringLiteral("—"));
  EXPECT_EQ(ActiveStoreLabel::lineFor(QString(), QStringLiteral("Calle 1")), QStringLiteral("— · Calle 1"));
  EXPECT_EQ(ActiveStoreLabel::lineFor(QStringLiteral("Centro"), QString()), QStringLiteral("Centro"));
}

TEST_F(HomeTest, CardsFollowThePermissionSet) {
  const QStringList allOps{QStringLiteral("Punto de Venta"), QStringLiteral("Productos"), QStringLiteral("Ventas"),
                           QStringLiteral("Compras"), QStringLiteral("Compromisos")};
  const QStringList allAdmin{QStringLiteral("Usuarios"), QStringLiteral("Configuración")};
  struct Case {
    QStringList keys;
    bool unlock;
    QStringList operations;
    QStringList administration;
  };
  // An empty key list stands for full access. The tools' card depends on the unlock flag and not
  // on the keys. A section key alone brings no card: "sales.customers" without "sales" adds no
  // sales card, and "catalog.stock" without "catalog" leaves the operations empty.
  const QList<Case> cases{
      {{}, false, allOps, allAdmin},
      {{}, true, allOps, allAdmin + QStringList{QStringLiteral("Dev Tools")}},
      {{QStringLiteral("pos")}, false, {QStringLiteral("Punto de Venta")}, {}},
      {{QStringLiteral("pos")}, true, {QStringLiteral("Punto de Venta")}, {QStringLiteral("Dev Tools")}},
      {{QStringLiteral("pos"), QStringLiteral("sales.customers")}, false, {QStringLiteral("Punto de Venta")}, {}},
      {{QStringLiteral("catalog.stock"), QStringLiteral("users"), QStringLiteral("settings")},
       false,
       {},
       allAdmin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.keys.join(QLatin1Char(',')) + (c.unlock ? QStringLiteral(" +dev") : QString())).toStdString());
    // The unlock flag lives in the scope and would carry over from one case to the next, so it is
    // reset before each page is built.
    scope.invalidate(devToolsUnlockedProvider);
    signIn(c.keys);
    std::unique_ptr<AppRouter> router;
    HomePage* page = homePage(router);
    // Unlocked only after the page exists, so the card has to appear through the page's own
    // listening and not because the flag was already set.
    if (c.unlock) scope.read(devToolsUnlockedProvider)->unlock();  // the page follows the flag
    flushEvents();  // the replaced body goes
    // Only the cards named here are checked: a feature added with a card of its own
    // changes nothing this reads.
    const QStringList named = allOps + allAdmin + QStringList{QStringLiteral("Dev Tools")};
    EXPECT_EQ(namedInOrder(titles(page->operationCards()), named), c.operations);
    EXPECT_EQ(namedInOrder(titles(page->administrationCards()), named), c.administration);
    // A group's heading shows exactly when the group has a card.
    QStringList headings;
    // The groups are found by object name, and their accessible name carries the heading's text.
    for (QWidget* g : page->findChildren<QWidget*>(QStringLiteral("HomeModuleGroup"))) headings.append(g->accessibleName());
    QStringList expected;
    // The expected headings come from the full card lists and not the filtered ones, so a card
    // that is not named above still accounts for its group's heading.
    if (!page->operationCards().isEmpty()) expected.append(QStringLiteral("OPERACIONES"));
    if (!page->administrationCards().isEmpty()) expected.append(QStringLiteral("ADMINISTRACIÓN"));
    EXPECT_EQ(headings, expected);
    for (ModuleCard* card : page->operationCards())
      EXPECT_EQ(card->isHighlighted(), card->title() == QStringLiteral("Punto de Venta"));
  }
}

TEST_F(HomeTest, CardsPushTheirFirstKeptSection) {
  struct Case {
    QStringList keys;
    const char* card;
    const char* location;
  };
  // With section keys present the card opens the first section that is kept: "sales" plus
  // "sales.customers" leads to the customers. With the module key alone, or no keys at all, it
  // opens the module's first page.
  const QList<Case> cases{
      {{QStringLiteral("sales"), QStringLiteral("sales.customers")}, "Ventas", "/sales/customers"},
      {{QStringLiteral("sales")}, "Ventas", "/sales"},
      {{}, "Ventas", "/sales"},
      {{}, "Productos", "/catalog"},
      {{QStringLiteral("catalog"), QStringLiteral("catalog.counts")}, "Productos", "/catalog/counts"},
      {{QStringLiteral("settings"), QStringLiteral("settings.stores")}, "Configuración", "/settings/stores"},
      {{}, "Configuración", "/settings"},
      {{}, "Punto de Venta", "/pos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.card);
    signIn(c.keys);
    std::unique_ptr<AppRouter> router;
    HomePage* page = homePage(router);
    // Searched in both groups, because the cases name operations as well as administration cards.
    // It stays null if the session has no such card, which the assertion turns into a clear
    // failure.
    ModuleCard* target = nullptr;
    for (ModuleCard* card : page->operationCards() + page->administrationCards())
      if (card->title() == QString::fromUtf8(c.card)) target = card;
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton);
    EXPECT_EQ(router->location(), QString::fromUtf8(c.location));
    EXPECT_EQ(router->state().stack.size(), 2);  // pushed above the home
  }
}

// At every width the titles of one row of cards stand at one height, whatever the lines
// of their subtitles (at 1024 px "Compras", over a two-line subtitle, stood 16 px above).
TEST_F(HomeTest, TheTitlesOfARowOfCardsStandAtOneHeight) {
  for (const int width : {1024, 1280, 1440}) {
    SCOPED_TRACE(width);
    std::unique_ptr<AppRouter> router;
    HomePage* page = homePage(router, width);
    flushEvents();
    QMap<int, QSet<int>> titleTopsByRow;
    for (ModuleCard* card : page->operationCards() + page->administrationCards())
      titleTopsByRow[card->mapTo(page, QPoint(0, 0)).y()] << card->mapTo(page, card->titleRect().topLeft()).y();
    for (auto it = titleTopsByRow.cbegin(); it != titleTopsByRow.cend(); ++it)
      EXPECT_EQ(it.value().size(), 1) << "the row at " << it.key();
  }
}

// The keyboard starts on the first card: Enter alone opens the point of sale.
TEST_F(HomeTest, TheFirstCardTakesTheKeyboardSoEnterOpensThePointOfSale) {
  std::unique_ptr<AppRouter> router;
  HomePage* page = homePage(router);  // the skeleton first: nobody signed in yet
  // Qt gives the keyboard focus to a widget only in the active window; without this, the waits for
  // hasFocus() below could run out.
  QApplication::setActiveWindow(page->window());
  signIn();
  ASSERT_EQ(page->shown(), HomePage::Shown::dashboard);
  ASSERT_FALSE(page->operationCards().isEmpty());
  ModuleCard* first = page->operationCards().first();
  EXPECT_EQ(first->title(), QStringLiteral("Punto de Venta"));
  // Focus may arrive only after events have been processed, so the test polls for up to two
  // seconds and goes on as soon as the card has it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, 2000));
  // The key goes to whatever widget the application says has the focus, not straight to the card,
  // so the test follows the path of a real key press.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return router->location() == QStringLiteral("/pos"); }, 2000)) << router->location().toStdString();

  // Back on the page from another one whose button had the keyboard: the first card again.
  auto* elsewhere = new QPushButton(QStringLiteral("Guardar"), page->window());
  // The page is hidden before the other button takes the focus, and shown again after that button
  // is hidden. The page is never rebuilt, so the focus has to be set again on showing and not only
  // on construction.
  page->hide();
  elsewhere->show();
  elsewhere->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere->hasFocus(); }, 2000));
  elsewhere->hide();
  page->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, 2000));
}

TEST_F(HomeTest, GridHasFourColumnsFrom600AndKeepsEqualCells) {
  // The last width with two columns and the first with four.
  for (const int width : {599, 600}) {
    SCOPED_TRACE(width);
    QList<QWidget*> cards;
    // Five cards leave the last row incomplete in both layouts: four and one in four columns, two,
    // two and one in two.
    for (int i = 0; i < 5; ++i) cards.append(new ModuleCard(QStringLiteral("inventory_2"), QString::number(i), QString(), false));
    auto* grid = new ModuleGrid(cards);
    QWidget* window = host(grid, width, 700);
    ASSERT_EQ(grid->width(), width);
    const int columns = width >= 600 ? 4 : 2;
    EXPECT_EQ(grid->columns(), columns);
    const QRect first = cards[0]->geometry();
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(cards[i]->width(), first.width()) << i;
      // Integer division gives the row. In four columns card 4 is in row 1, one card height plus
      // one gap down; in two columns it is in row 2, twice as far.
      EXPECT_EQ(cards[i]->y(), (i / columns) * (ModuleCard::kHeight + ModuleGrid::kGap)) << i;
    }
    // The last row keeps its empty cells: its one card is as wide as any other.
    EXPECT_EQ(cards[4]->x(), 0);
    // Rows are rounded up: in four columns (5 + 3) / 4 = 2, in two columns (5 + 1) / 2 = 3. Gaps
    // lie only between rows, one fewer than the rows, and the room for the shadow is added once at
    // the bottom.
    EXPECT_EQ(grid->heightForWidth(width),
              ((5 + columns - 1) / columns) * ModuleCard::kHeight + ((5 + columns - 1) / columns - 1) * ModuleGrid::kGap +
                  ModuleGrid::kShadowRoom);
    // Takes this pass's window off the screen before the next one hosts a new grid.
    window->hide();
  }
}

TEST_F(HomeTest, LoadingShowsTheSkeletonAndAFailureTheErrorStripUntilRetried) {
  std::unique_ptr<AppRouter> router;
  HomePage* page = homePage(router);  // nobody signed in yet
  EXPECT_EQ(page->shown(), HomePage::Shown::skeleton);
  signIn();
  EXPECT_EQ(page->shown(), HomePage::Shown::dashboard);
  // A dashboard already on screen goes back to the skeleton when its store is loading again; the
  // old content is not kept.
  setStore(AsyncValue<std::optional<HomeStoreInfo>>::loading());
  EXPECT_EQ(page->shown(), HomePage::Shown::skeleton);
  setStore(AsyncValue<std::optional<HomeStoreInfo>>::data(std::nullopt));  // not enrolled
  EXPECT_EQ(page->shown(), HomePage::Shown::skeleton);
  setStore(AsyncValue<std::optional<HomeStoreInfo>>::data(HomeStoreInfo{QStringLiteral("Centro"), QString()}));
  ASSERT_EQ(page->shown(), HomePage::Shown::dashboard);

  // Offline, the organisation lookup fails: the strip stands over the skeleton.
  setOrg(AsyncValue<std::optional<HomeOrgInfo>>::error(Failure(QStringLiteral("Sin conexión con el servidor."))));
  // The store is loaded and the session is there, so the failed organisation alone is enough for
  // the error state.
  ASSERT_EQ(page->shown(), HomePage::Shown::error);
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("HomeErrorText"))->text(), QStringLiteral("Error al cargar datos."));
  ASSERT_NE(page->retryButton(), nullptr);
  EXPECT_EQ(page->retryButton()->text(), QStringLiteral("Reintentar"));
  // The error state adds its strip to the skeleton and does not replace it, so both have to be
  // found.
  EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("DashboardSkeleton")), nullptr);
  EXPECT_NE(page->footer(), nullptr);  // the rest of the window stays usable

  // The connection returns; "Reintentar" asks for the organisation again.
  orgAfterReload = AsyncValue<std::optional<HomeOrgInfo>>::data(HomeOrgInfo{QStringLiteral("Aromos"), QString()});
  QTest::mouseClick(page->retryButton(), Qt::LeftButton);
  // One click means one lookup. The prepared result is in place before the signal goes out, so the
  // page is back on the dashboard as soon as the click returns, without waiting.
  EXPECT_EQ(orgReloads, 1);
  ASSERT_EQ(page->shown(), HomePage::Shown::dashboard);
  EXPECT_EQ(page->organisationName(), QStringLiteral("Aromos"));
}

TEST_F(HomeTest, DefaultInputsFollowTheTerminalsEnrolmentRecord) {
  // Replaces the fixture's controlled inputs with the application's own factory. This has to
  // happen before the page is built, as the page takes its inputs from the scope.
  scope.overrideFactory(homeDashboardInputsProvider, Provider<HomeDashboardInputs>::Factory(makeHomeDashboardInputs));
  scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, preferences);
  signIn();
  std::unique_ptr<AppRouter> router;
  HomePage* page = homePage(router);
  EXPECT_EQ(page->shown(), HomePage::Shown::skeleton);  // the record is still being read
  auto device = scope.read(deviceInfoProvider);
  // Reading the record is asynchronous. Waiting for it to finish makes the next check about a
  // terminal that is not enrolled and not about one still loading.
  ASSERT_TRUE(waitUntil([&] { return !device->state().isLoading(); }));
  EXPECT_EQ(page->shown(), HomePage::Shown::skeleton);  // not enrolled

  await(device->save(terminalOf(QStringLiteral("Sucursal Norte"))));
  // Saving the record has to reach the open page by itself; nothing in the test reloads it.
  ASSERT_TRUE(waitUntil([&] { return page->shown() == HomePage::Shown::dashboard; }));
  EXPECT_EQ(page->findChild<ActiveStoreLabel*>()->line(), QStringLiteral("Sucursal Norte"));
  EXPECT_EQ(page->organisationName(), QStringLiteral("Morvia"));  // no organisation record bound
}

// Under the mouse a card rises with a deeper, darker shadow and settles back when the
// mouse leaves; a theme switch gives the shadow the other theme's strength. (A card not
// on screen takes its new height at once, without the animation.)
TEST_F(HomeTest, ACardsShadowRisesUnderTheMouseAndFollowsTheTheme) {
  applyAppTheme(AppTheme::light());
  QWidget holder;
  // The shadow is looked up below the holder and has the card as its target: it is a widget of its
  // own and not an effect set on the card, so the card needs a parent that can hold it.
  auto* card = new ModuleCard(QStringLiteral("pos"), QStringLiteral("Punto de Venta"), QString(), false, &holder);
  const DropShadow* shadow = holder.findChild<DropShadow*>();
  ASSERT_NE(shadow, nullptr);
  ASSERT_EQ(shadow->target(), card);
  // The resting shadow is the first of the theme's soft shadows, taken from the theme so that a
  // change of its values does not break the test.
  const BoxShadow rest = AppShadows::soft(Brightness::light).value(0);
  EXPECT_EQ(shadow->shadow(), rest);

  // The events are sent by hand because the holder is never shown and no real pointer enters it.
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(card, &enter);
  EXPECT_EQ(shadow->shadow().offset, QPointF(0, 12));
  EXPECT_EQ(shadow->shadow().blurRadius, 34);
  // The opacity is 2.2 times that of the resting shadow. The small tolerance absorbs rounding in
  // the colour's stored alpha.
  EXPECT_NEAR(shadow->shadow().color.alphaF(), rest.color.alphaF() * 2.2, 0.01);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(card, &leave);
  // Exact equality: leaving has to restore the theme's shadow itself, not scale the raised one
  // back, which could leave a rounding difference.
  EXPECT_EQ(shadow->shadow(), rest);

  applyAppTheme(AppTheme::dark());
  flushEvents();
  EXPECT_EQ(shadow->shadow(), AppShadows::soft(Brightness::dark).value(0));
  // The theme belongs to the whole application, so it is put back to light for the tests that run
  // afterwards.
  applyAppTheme(AppTheme::light());
}

// Offscreen pictures of the frame for a look by eye: the home under the title bar, and
// a module page in its shell at desktop and narrow widths.
TEST_F(HomeTest, Screenshots) {
  bindShellParts();
  // Gives the title bar's status icon a state to show. The row is written before the title bar is
  // built, and the picture below waits until the icon is visible.
  await(scope.read(db::appDatabaseProvider)
            ->appStatusDao()
            .upsert(QStringLiteral("PRODUCT_SYNC_STATUS"), QStringLiteral("Sincronización de Catálogo"), QStringLiteral("OK")));
  signIn();
  // The folder can be chosen through the environment; otherwise the pictures go to the system's
  // temporary directory.
  const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/shell-screens");
  QDir().mkpath(folder);

  auto router = makeRouter(QStringLiteral("/home"));
  auto* frame = new QWidget;
  frame->setObjectName(QStringLiteral("AppScaffold"));
  // Lets the style sheet paint this container's background, so that the picture does not show the
  // window's default colour behind the bar and the page.
  frame->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(frame);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new WindowTitleBar(scope));
  // The stretch gives the page all the height that the title bar leaves.
  column->addWidget(new HomePage(scope, *router), 1);
  QWidget* window = host(frame, 1280, 800);
  // The icon appears only once its status has been read, so a picture taken at once could miss it.
  ASSERT_TRUE(waitUntil([&] { return frame->findChild<QWidget*>(QStringLiteral("AppStatusIcon"))->isVisible(); }));
  EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/home-1280.png")));

  // One width on each side of the boundary: 1280 shows the menu as a column, 900 has it in the
  // drawer. Page, frame and shell are built anew for each.
  for (const int width : {1280, 900}) {
    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(new AppShellPageBar(*router, QStringLiteral("Stock")));
    auto* body = new QLabel(QStringLiteral("Stock de la sucursal"));
    body->setAlignment(Qt::AlignCenter);
    pageColumn->addWidget(body, 1);
    auto* shellFrame = new QWidget;
    shellFrame->setObjectName(QStringLiteral("AppScaffold"));
    shellFrame->setAttribute(Qt::WA_StyledBackground);
    auto* shellColumn = new QVBoxLayout(shellFrame);
    shellColumn->setContentsMargins(0, 0, 0, 0);
    shellColumn->setSpacing(0);
    shellColumn->addWidget(new WindowTitleBar(scope));
    shellColumn->addWidget(new ModuleShell(scope, *router, QStringLiteral("Productos"), moduleSections(QStringLiteral("catalog")),
                                           QStringLiteral("/catalog/stock"), page),
                           1);
    QWidget* shellWindow = host(shellFrame, width, 700);
    EXPECT_TRUE(shellWindow->grab().save(folder + QStringLiteral("/catalog-shell-%1.png").arg(width)));
    // Only the narrow shell can open a drawer. It is opened after the shell's own picture has been
    // taken, so that one shows the page uncovered.
    if (width < 1025) {
      auto* shell = shellFrame->findChild<ModuleShell*>();
      shell->shell()->openMenu();
      flushEvents();
      ASSERT_NE(shell->shell()->drawer(), nullptr);
      EXPECT_TRUE(shell->shell()->drawer()->grab().save(folder + QStringLiteral("/catalog-drawer-%1.png").arg(width)));
      // Closed again so that it does not stay among the application's open overlays.
      shell->shell()->drawer()->dismiss();
    }
  }

  applyAppTheme(AppTheme::dark());
  // The home window from the start of the test is reused, so events have to run for its widgets to
  // take on the dark theme before the picture.
  flushEvents();
  EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/home-1280-dark.png")));
  applyAppTheme(AppTheme::light());
}

// The owner unlocks the tools and is at them; the tools close with her session. A
// shop assistant who signs in next finds no "Dev Tools" on her home and no way to the
// tools' routes, and neither does anyone who takes over the terminal without a sign-out.
// The same user's renewed session keeps them.
TEST_F(HomeTest, DeveloperToolsLockAgainForWhoeverSignsInAfter) {
  bindShellParts();
  // The terminal is enrolled before the router is first read, so that a sign-in can lead straight
  // to the home. The save has to succeed, or the later locations would say nothing about the lock.
  ASSERT_FALSE(failureOf(scope.read(deviceInfoProvider)->save(terminalOf(QStringLiteral("Sucursal Centro")))));
  signIn();
  auto session = scope.read(sessionProvider);
  auto unlocked = scope.read(devToolsUnlockedProvider);
  // This is the router of the scope, so changes of session and unlock state can move it without a
  // call from the test.
  auto router = scope.read(routerProvider);
  ASSERT_TRUE(waitUntil([&] { return router->location() == QStringLiteral("/home"); })) << router->location().toStdString();

  // The same route is tried before and after the unlock, so the flag is the only thing that
  // differs between being led home and getting through.
  router->go(QStringLiteral("/dev/db"));
  EXPECT_EQ(router->location(), QStringLiteral("/home")) << "locked: the tools' routes lead home";
  unlocked->unlock();
  router->go(QStringLiteral("/dev/db"));
  EXPECT_EQ(router->location(), QStringLiteral("/dev/db"));

  AuthSession renewed = sessionWith({});
  // Only the token changes; user and organisation stay as they were. This is the case in which the
  // unlock must survive.
  renewed.sessionToken = QStringLiteral("token-2");
  session->save(renewed);
  EXPECT_TRUE(unlocked->isUnlocked()) << "the same user in the same organisation";
  EXPECT_EQ(router->location(), QStringLiteral("/dev/db"));

  // Signing out ends the unlock; the next user has a sales-only role.
  session->clear();
  EXPECT_FALSE(unlocked->isUnlocked());
  // The open tools page is left without any navigation by the test: the cleared session alone
  // moves the router.
  EXPECT_EQ(router->location(), QStringLiteral("/login"));
  AuthSession cashier = sessionWith({QStringLiteral("pos")}, QStringLiteral("Rosa"));
  // sessionWith() gives its sessions the same user id unless it is changed, so without this line
  // the next sign-in would count as the same user.
  cashier.userId = QStringLiteral("user-2");
  session->save(cashier);
  // The parent route and the nested ones are each tried, since a rule matching only "/dev" exactly
  // would leave the pages below it reachable.
  for (const char* route : {"/dev", "/dev/db", "/dev/db/table", "/dev/logs", "/dev/updates", "/dev/sii-cert"}) {
    router->go(QString::fromLatin1(route));
    EXPECT_EQ(router->location(), QStringLiteral("/home")) << route;
  }
  std::unique_ptr<AppRouter> homeRouter;
  // The cards are checked on a separate home page with a router of its own. It shares the scope,
  // and so the session and the unlock flag, with the main router.
  HomePage* page = homePage(homeRouter);
  flushEvents();
  EXPECT_FALSE(titles(page->administrationCards()).contains(QStringLiteral("Dev Tools")));

  // Another user taking the terminal over with no sign-out between closes the page on
  // screen too.
  unlocked->unlock();
  // A tools page is opened on purpose, and the assertion makes sure it is really on screen;
  // otherwise ending at home below would prove nothing.
  router->go(QStringLiteral("/dev/logs"));
  ASSERT_EQ(router->location(), QStringLiteral("/dev/logs"));
  // Has the default user id again, so it differs from the session in place, and it is saved over
  // that one with no clear() between.
  AuthSession owner = sessionWith({});
  session->save(owner);
  EXPECT_FALSE(unlocked->isUnlocked());
  // Locking has to move the router as well as reset the flag, or the new user would be left
  // standing on the page the previous one had opened.
  EXPECT_EQ(router->location(), QStringLiteral("/home"));
  // In another organisation the same user is someone else to the tools as well.
  unlocked->unlock();
  // The user id stays the same and only the organisation changes. Together with the renewed token
  // above this pins down what the unlock is tied to: the pair of user and organisation, not the
  // token.
  owner.orgId = QStringLiteral("org-2");
  session->save(owner);
  EXPECT_FALSE(unlocked->isUnlocked());
}

}  // namespace
}  // namespace morvia::test
