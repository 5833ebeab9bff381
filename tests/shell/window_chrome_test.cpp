// The title bar, the footer's hold, the logo and the service status icon with its sheet.
#include "core/theme/theme_provider.h"
#include "core/widgets/app_footer.h"
#include "database/daos/device_info_dao.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/morvia_logo.h"
#include "core/widgets/window_title_bar.h"
#include "features/home/presentation/providers/app_status_provider.h"
#include "features/home/presentation/widgets/app_status_icon.h"
#include "features/pos/pos_registration.h"
#include "features/pos/presentation/pages/pos_page_hooks.h"
#include "features/printing/domain/printer_providers.h"
#include "shell_test_support.h"

#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace morvia::test {
namespace {

// Matches on the object name of the overlay's content, not of the overlay itself, and passes over
// overlays without content. The result keeps the order of openOverlays().
QList<ModalOverlay*> overlaysNamed(const QString& contentName) {
  QList<ModalOverlay*> found;
  for (ModalOverlay* o : ModalOverlay::openOverlays())
    if (o->content() && o->content()->objectName() == contentName) found.append(o);
  return found;
}

// Events are flushed after the dismissals so that whatever closing has queued runs before the
// caller goes on to tear down windows.
void closeAllOverlays() {
  for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
  flushEvents();
}

// Two kinds of waiting meet in these tests: holds run on the fake clock and move with advance(),
// while database rows arrive through the event loop and need await or waitUntil.
class WindowChromeTest : public ShellTest {
 protected:
  // Overlays go first, because the base class then clears the windows and disposes the scope that
  // the widgets were built with.
  void TearDown() override {
    closeAllOverlays();
    ShellTest::TearDown();
  }

  // The footer with a prompt that counts its openings.
  AppFooter* countingFooter(int* opened) {
    // The prompt keeps the raw pointer, so the caller's counter must outlive every clock advance
    // that could still fire it. The override is in place before the footer is built.
    scope.overrideValue(devToolsPasswordPromptProvider,
                        std::make_shared<DevToolsPasswordPrompt>(DevToolsPasswordPrompt{[opened](QWidget*) { ++*opened; }}));
    auto* footer = new AppFooter(scope);
    host(footer, 800, 80);
    return footer;
  }

  // Press and release are separate so that a test can advance the clock between them; a plain
  // click would leave no time held. Both dereference the version label, which is null when the
  // package has no version.
  void press(AppFooter* footer) { QTest::mousePress(footer->versionLabel(), Qt::LeftButton); }
  void release(AppFooter* footer) { QTest::mouseRelease(footer->versionLabel(), Qt::LeftButton); }

  // Writing the same code again updates its row, which is how a test turns an ERROR back into OK.
  // The write is finished on return, but watchers may hear of it later, so callers that look at a
  // live icon use waitUntil.
  void putStatus(const QString& code, const QString& name, const QString& status) {
    await(scope.read(db::appDatabaseProvider)->appStatusDao().upsert(code, name, status));
  }

  // An icon whose first rows have arrived: a later watch of the same rows answers after
  // the icon's, since the database answers in order.
  AppStatusIcon* settledIcon() {
    // The icon has to be built before the probe subscribes; the other way round, the probe's
    // answer would say nothing about the icon's own rows.
    auto* icon = new AppStatusIcon(scope);
    bool seen = false;
    Subscription probe = scope.read(appStatusProvider)->watchAll().listen(nullptr, [&](const AppStatusRows&) { seen = true; });
    // EXPECT is used because ASSERT needs a function returning void. A timeout is recorded as a
    // failure and the icon is still returned.
    EXPECT_TRUE(waitUntil([&] { return seen; }));
    // The callback writes to the local variable seen by reference, so the subscription must end
    // before this function returns.
    probe.cancel();
    flushEvents();
    return icon;
  }
};

TEST_F(WindowChromeTest, SignedOutBarIsEmptyButADoubleClickStillMaximisesAndRestores) {
  auto* bar = new WindowTitleBar(scope);
  host(bar, 1200, 44);
  EXPECT_EQ(bar->height(), WindowTitleBar::kHeight);
  EXPECT_FALSE(bar->isSignedIn());
  EXPECT_EQ(bar->logo(), nullptr);
  EXPECT_EQ(bar->actions(), nullptr);

  // The fake window manager flips its maximized flag on each call, so the same gesture first
  // maximises and then, finding the flag set, restores.
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(400, 20));
  EXPECT_EQ(windowManager->maximizeCalls, 1);
  EXPECT_TRUE(windowManager->maximized);
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(400, 20));
  EXPECT_EQ(windowManager->unmaximizeCalls, 1);
  EXPECT_FALSE(windowManager->maximized);
}

TEST_F(WindowChromeTest, SignedInBarShowsTheLogoAndItsActionsUntilSignOut) {
  bindShellParts();
  auto themePrefs = std::make_shared<TestPreferences>();
  // The datasource receives a raw pointer; the factory's captured shared pointer is what keeps the
  // preferences alive behind it.
  scope.overrideFactory(themeModeDatasourceProvider, Provider<ThemeModeLocalDatasource>::Factory([themePrefs](Scope&) {
                          return std::make_shared<ThemeModeLocalDatasource>(themePrefs.get());
                        }));
  connectivity->setOnline(false);  // so the status icon has something to show
  auto* bar = new WindowTitleBar(scope);
  host(bar, 1200, 44);
  // Signing in after the bar is hosted makes the test cover the change of session in a live bar,
  // not just a bar built for a signed-in user.
  signIn();
  flushEvents();
  ASSERT_TRUE(bar->isSignedIn());
  ASSERT_NE(bar->logo(), nullptr);
  EXPECT_TRUE(bar->logo()->isInverse());
  ASSERT_NE(bar->actions(), nullptr);
  // children() lists in order of creation, so this checks the order in which the bar adds its
  // actions, not their positions on screen. The cast drops children that are not widgets, such as
  // a layout.
  QStringList order;
  for (QObject* child : bar->actions()->children())
    if (auto* w = qobject_cast<QWidget*>(child)) order.append(w->objectName());
  EXPECT_EQ(order, (QStringList{QStringLiteral("AppStatusIcon"), QStringLiteral("NotificationBell"),
                                QStringLiteral("AccountButton")}));
  EXPECT_EQ(bar->accountButton()->toolTip(), QStringLiteral("Mi cuenta"));

  // The account button opens the account sheet once, however often it is pressed.
  QTest::mouseClick(bar->accountButton(), Qt::LeftButton);
  // The second press comes before any flush, so the guard against a second sheet has to work even
  // while the first opening may still have events queued.
  QTest::mouseClick(bar->accountButton(), Qt::LeftButton);
  flushEvents();
  const auto sheets = overlaysNamed(QStringLiteral("UserPreferencesSheet"));
  ASSERT_EQ(sheets.size(), 1);
  QTest::mouseClick(sheets.first()->content()->findChild<QPushButton*>(QStringLiteral("SignOutButton")), Qt::LeftButton);
  flushEvents();
  // Signing out asks first.
  ModalOverlay* confirm = ModalOverlay::openOverlays().last();
  // The confirmation carries its name on the overlay itself, so overlaysNamed, which looks at the
  // content, is not used; the last open overlay is taken as the newest.
  ASSERT_EQ(confirm->objectName(), QStringLiteral("SignOutConfirm"));
  QTest::mouseClick(confirm->content()->findChild<QPushButton*>(QStringLiteral("SignOutConfirmButton")), Qt::LeftButton);
  flushEvents();
  // Confirming must close the preferences sheet too, and bring the bar back to its signed-out
  // state with null logo and actions.
  EXPECT_TRUE(overlaysNamed(QStringLiteral("UserPreferencesSheet")).isEmpty());
  EXPECT_FALSE(bar->isSignedIn());
  EXPECT_EQ(bar->logo(), nullptr);
  EXPECT_EQ(bar->actions(), nullptr);
}

TEST_F(WindowChromeTest, HoldingTheVersionFiveSecondsOpensThePasswordDialog) {
  int opened = 0;
  AppFooter* footer = countingFooter(&opened);
  ASSERT_NE(footer->versionLabel(), nullptr);
  EXPECT_EQ(footer->versionLabel()->text(), QStringLiteral("v1.4.2"));

  // 4.9 s and release: nothing, not even later.
  press(footer);
  clock->advance(4900);
  // The release must cancel the hold: the 60 s that follow would otherwise carry it far past the 5
  // s mark.
  release(footer);
  clock->advance(60000);
  EXPECT_EQ(opened, 0);

  // A new press starts a fresh 5 s.
  press(footer);
  clock->advance(4900);
  release(footer);
  press(footer);
  // The two presses add up to 9.8 s, yet nothing opens because held time does not accumulate. The
  // next 100 ms bring the second press alone to 4900 + 100 = 5000 ms, and the prompt fires.
  clock->advance(4900);
  EXPECT_EQ(opened, 0);
  clock->advance(100);
  EXPECT_EQ(opened, 1);
  // The hold ends when the prompt fires, with the button still down, so neither the later release
  // nor another 10 s opens it again.
  EXPECT_FALSE(footer->isHolding());
  release(footer);
  clock->advance(10000);
  EXPECT_EQ(opened, 1);
}

TEST_F(WindowChromeTest, AFooterThatGoesAwayWhileHeldOpensNothing) {
  int opened = 0;
  AppFooter* footer = countingFooter(&opened);
  press(footer);
  clock->advance(3000);
  // Qt lets a child widget be deleted directly, as its destructor detaches it from the parent. The
  // hold is at 3000 ms here, and the next advance takes the clock to 8000 ms, past the moment it
  // would have fired.
  delete footer;
  clock->advance(5000);
  EXPECT_EQ(opened, 0);
  // No pending timer may remain: it must be cancelled with the footer, not merely left to find
  // nothing to do.
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(WindowChromeTest, WithoutAVersionTheFooterShowsOnlyTheNotice) {
  // The version has to be cleared before the footer is built, since the expected result is a
  // missing label rather than one with empty text.
  packageInfo->version_.clear();
  int opened = 0;
  AppFooter* footer = countingFooter(&opened);
  EXPECT_EQ(footer->versionLabel(), nullptr);
  EXPECT_EQ(footer->noticeLabel()->text(), QString::fromUtf8(AppFooter::kNotice));
  // With no version label the press helper cannot be used, so the notice is pressed instead and
  // held for 6 s to show that it does not start a hold.
  QTest::mousePress(footer->noticeLabel(), Qt::LeftButton);
  clock->advance(6000);
  EXPECT_EQ(opened, 0);
}

TEST_F(WindowChromeTest, TheBoundPromptIsTheDeveloperToolsPasswordDialog) {
  // This test takes the prompt bound by the feature registration; countingFooter would replace it
  // with the counter.
  bindShellParts();
  auto* footer = new AppFooter(scope);
  host(footer, 800, 80);
  press(footer);
  clock->advance(AppFooter::kHoldMs);
  flushEvents();
  const auto dialogs = overlaysNamed(QStringLiteral("DevToolsPasswordDialog"));
  ASSERT_EQ(dialogs.size(), 1);
  EXPECT_EQ(dialogs.first()->content()->findChild<QLineEdit*>(QStringLiteral("DevToolsPassword"))->echoMode(),
            QLineEdit::Password);
}

TEST_F(WindowChromeTest, LogoFollowsTheThemeUnlessToldAndIsBundled) {
  ASSERT_TRUE(QFile::exists(QString::fromLatin1(MorviaLogo::kPath)));
  ASSERT_TRUE(QFile::exists(QString::fromLatin1(MorviaLogo::kInversePath)));
  auto* panel = new QWidget;
  auto* row = new QHBoxLayout(panel);
  // An empty option makes the logo follow the theme, while an explicit false pins it to the normal
  // image whatever the theme.
  auto* follows = new MorviaLogo(32, std::nullopt, panel);
  auto* fixed = new MorviaLogo(32, false, panel);
  row->addWidget(follows);
  row->addWidget(fixed);
  host(panel, 600, 80);
  EXPECT_FALSE(follows->isInverse());
  applyThemeTo(panel, AppTheme::dark());
  EXPECT_TRUE(follows->isInverse());
  EXPECT_EQ(follows->imagePath(), QString::fromLatin1(MorviaLogo::kInversePath));
  EXPECT_FALSE(fixed->isInverse());
  EXPECT_EQ(follows->accessibleName(), QStringLiteral("Morvia"));
  EXPECT_EQ(follows->height(), 32);
  EXPECT_GT(follows->width(), 100);  // the wordmark keeps its proportions

  // Something is actually drawn.
  const QImage image = fixed->grab().toImage();
  // Counts pixels of exactly rgb(14, 122, 87), fully opaque. Blended edge pixels do not match, so
  // the test asks for more than 100 rather than a fixed number. The pinned logo is used because
  // the panel is dark by now.
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == QColor(0x0E, 0x7A, 0x57)) ++inked;
  EXPECT_GT(inked, 100);
}

TEST_F(WindowChromeTest, StatusIconStates) {
  struct Case {
    const char* name;
    bool online;
    QList<std::pair<const char*, const char*>> rows;  // code, status
    AppStatusIcon::Shown shown;
  };
  // The cases fix the precedence: being offline warns even without rows, one ERROR outweighs the
  // OK rows beside it, and a status the icon does not know counts as ok. Online with no rows there
  // is nothing to report, so it hides.
  const QList<Case> cases{
      {"offline without rows", false, {}, AppStatusIcon::Shown::warning},
      {"online without rows", true, {}, AppStatusIcon::Shown::hidden},
      {"online, one error", true, {{"PRODUCT_SYNC_STATUS", "OK"}, {"SALE_SYNC_STATUS", "ERROR"}}, AppStatusIcon::Shown::warning},
      {"online, all good", true, {{"PRODUCT_SYNC_STATUS", "OK"}, {"SALE_SYNC_STATUS", "OK"}}, AppStatusIcon::Shown::ok},
      {"online, unknown status", true, {{"SALE_SYNC_STATUS", "PENDIENTE"}}, AppStatusIcon::Shown::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one database file. Without the delete, the PRODUCT_SYNC_STATUS row of the
    // fourth case would still be there in the fifth.
    await(scope.read(db::appDatabaseProvider)->rawStatement(QStringLiteral("DELETE FROM app_status")));
    for (const auto& [code, status] : c.rows) putStatus(QString::fromLatin1(code), QStringLiteral("Sincronización"), QString::fromLatin1(status));
    connectivity->setOnline(c.online);
    AppStatusIcon* icon = settledIcon();
    host(icon, 100, 60);
    EXPECT_EQ(icon->shown(), c.shown);
    // isVisible() also depends on the ancestors being shown, which is why the icon is hosted
    // first. A hidden icon must stay hidden inside its shown window.
    EXPECT_EQ(icon->isVisible(), c.shown != AppStatusIcon::Shown::hidden);
    if (c.shown == AppStatusIcon::Shown::warning) {
      EXPECT_EQ(icon->toolTip(), QStringLiteral("Hay servicios con error"));
    } else if (c.shown == AppStatusIcon::Shown::ok) {
      EXPECT_EQ(icon->toolTip(), QStringLiteral("Todos los servicios OK"));
    }
  }
}

TEST_F(WindowChromeTest, StatusIconFollowsTheRowsAndTheConnection) {
  putStatus(QStringLiteral("PRODUCT_SYNC_STATUS"), QStringLiteral("Sincronización de Catálogo"), QStringLiteral("OK"));
  AppStatusIcon* icon = settledIcon();
  host(icon, 100, 60);
  ASSERT_EQ(icon->shown(), AppStatusIcon::Shown::ok);
  putStatus(QStringLiteral("SALE_SYNC_STATUS"), QStringLiteral("Sincronización de Ventas"), QStringLiteral("ERROR"));
  EXPECT_TRUE(waitUntil([&] { return icon->shown() == AppStatusIcon::Shown::warning; }));
  putStatus(QStringLiteral("SALE_SYNC_STATUS"), QStringLiteral("Sincronización de Ventas"), QStringLiteral("OK"));
  EXPECT_TRUE(waitUntil([&] { return icon->shown() == AppStatusIcon::Shown::ok; }));
  // No wait is needed here: the fake emits onlineChanged inside setOnline, so the icon has already
  // reacted when the call returns.
  connectivity->setOnline(false);
  EXPECT_EQ(icon->shown(), AppStatusIcon::Shown::warning);
}

TEST_F(WindowChromeTest, StatusSheetOpensOnceWithTheRowsOfThePress) {
  // Offline with an empty table, the sheet has a single row to show, the connection's own.
  connectivity->setOnline(false);
  AppStatusIcon* icon = settledIcon();
  host(icon, 100, 60);
  QTest::mouseClick(icon, Qt::LeftButton);
  QTest::mouseClick(icon, Qt::LeftButton);
  flushEvents();
  const auto sheets = overlaysNamed(QStringLiteral("AppStatusModal"));
  ASSERT_EQ(sheets.size(), 1);
  QStringList lines;
  for (QWidget* row : sheets.first()->content()->findChildren<QWidget*>(QStringLiteral("StatusRow")))
    lines.append(row->findChild<QLabel*>(QStringLiteral("StatusRowName"))->text() + QLatin1Char('=') +
                 row->findChild<QLabel*>(QStringLiteral("StatusPill"))->text());
  EXPECT_EQ(lines, QStringList{QStringLiteral("Conexión=SIN CONEXIÓN")});
  EXPECT_EQ(sheets.first()->content()->findChild<QLabel*>(QStringLiteral("AppStatusTitle"))->text(),
            QStringLiteral("Estado de servicios"));

  // The sheet keeps the rows of the press.
  connectivity->setOnline(true);
  // A sheet that followed live data would now have two rows, the connection and the sales sync;
  // the count must stay at one.
  putStatus(QStringLiteral("SALE_SYNC_STATUS"), QStringLiteral("Sincronización de Ventas"), QStringLiteral("ERROR"));
  flushEvents();
  EXPECT_EQ(sheets.first()->content()->findChildren<QWidget*>(QStringLiteral("StatusRow")).size(), 1);

  // Once closed, the next press opens a sheet again, now with the rows in table order.
  sheets.first()->dismiss();
  flushEvents();
  // The connection is back, so the warning can now come only from the ERROR row. Waiting for it
  // ensures that the next press finds the icon visible and the row delivered.
  EXPECT_TRUE(waitUntil([&] { return icon->shown() == AppStatusIcon::Shown::warning; }));
  QTest::mouseClick(icon, Qt::LeftButton);
  flushEvents();
  const auto again = overlaysNamed(QStringLiteral("AppStatusModal"));
  ASSERT_EQ(again.size(), 1);
  const auto status = [](const char* name, const char* value) {
    db::AppStatusData row;
    row.code = QString::fromLatin1(name).toUpper();
    row.name = QString::fromLatin1(name);
    row.status = QString::fromLatin1(value);
    return row;
  };
  // rowsFor puts the connection first and then the given rows in their order, so two rows give
  // three. In the sheet FALLO is not good, although it is not the literal ERROR.
  const auto rows = AppStatusModal::rowsFor({status("Uno", "OK"), status("Dos", "FALLO")}, true);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_TRUE(rows[0].good);
  EXPECT_EQ(rows[0].status, QStringLiteral("OK"));
  EXPECT_TRUE(rows[1].good);
  EXPECT_FALSE(rows[2].good);
  // Two rows this time: the connection and the sales sync stored above.
  EXPECT_EQ(again.first()->content()->findChildren<QWidget*>(QStringLiteral("StatusRow")).size(), 2);
}

// The selling screen's hooks follow the terminal's printer choice: the label when there is
// one, a call back on every change; the invoice modals are bound.
TEST_F(WindowChromeTest, TheSellingScreenHooksFollowTheSelectedPrinter) {
  scope.overrideValue<platform::PreferencesService>(preferencesServiceProvider, preferences);
  PageRegistry pages;
  registerPosFeature(scope, pages);
  auto hooks = scope.read(posPageHooksProvider);
  // Every hook must be set before the calls below use them, so a missing one stops the test here.
  ASSERT_TRUE(hooks->selectedPrinter && hooks->watchPrinter && hooks->ticketPreview && hooks->manualInvoice &&
              hooks->creditNote && hooks->facturaPreview);
  EXPECT_FALSE(hooks->selectedPrinter().has_value());
  QObject context;
  int changes = 0;
  hooks->watchPrinter(&context, [&] { ++changes; });
  scope.read(selectedPrinterProvider)
      ->select(PrinterDevice{QStringLiteral("TM-T20"), QStringLiteral("Caja 1"), PrinterConnectionType::usb,
                             QStringLiteral("usb:1"), 0});
  // Exactly one call shows that registering the watch does not itself call back, and that select
  // reports the change before it returns, as no events are flushed in between.
  EXPECT_EQ(changes, 1);
  const auto shown = hooks->selectedPrinter();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->name, QStringLiteral("TM-T20"));
  EXPECT_EQ(shown->label, QStringLiteral("Caja 1"));
}

}  // namespace
}  // namespace morvia::test
