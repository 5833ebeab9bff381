// The stored theme mode, its notifier, and the controller that applies the theme.
#include "core/theme/theme_controller.h"
#include "core/theme/theme_provider.h"
#include "ui_test_support.h"

#include <QtWidgets/QApplication>

namespace morvia {
namespace {

using test::TestPreferences;

// Follows the theme choice from the preference store to the application's palette and style sheet.
// A datasource turns the stored text into a mode, a notifier publishes that mode, and a controller
// resolves it against the desktop's brightness and applies the theme. Loading and saving finish
// through the event loop, so the tests look at the state both before and after events are
// processed.
class ThemeModeTest : public ::testing::Test {
 protected:
  void SetUp() override { loadAppFonts(); }
  std::shared_ptr<ThemeModeNotifier> makeNotifier() {
    // The override comes before the read, so that the notifier is built on the test's store. A
    // test that needs a stored mode writes it to prefs before calling this.
    scope.overrideValue(themeModeDatasourceProvider, std::make_shared<ThemeModeLocalDatasource>(&prefs));
    return scope.read(themeModeProvider);
  }
  // Declared before scope and so destroyed after it, because the datasource kept there holds a
  // plain pointer to prefs.
  TestPreferences prefs;
  Scope scope;
};

TEST_F(ThemeModeTest, StoredTextMapsToAModeExactlyElseSystem) {
  const struct {
    QVariant stored;
    ThemeMode expected;
  } cases[] = {
      {QVariant(), ThemeMode::system},
      {QStringLiteral("dark"), ThemeMode::dark},
      {QStringLiteral("light"), ThemeMode::light},
      {QStringLiteral("system"), ThemeMode::system},
      {QStringLiteral("Dark"), ThemeMode::system},
      {QStringLiteral("sepia"), ThemeMode::system},
      {QVariant(2), ThemeMode::system},
  };
  // An invalid variant stands for a key that was never written. "Dark" shows that the match is
  // case-sensitive, and the number 2 that a mode is not read as an index.
  for (const auto& c : cases) {
    TestPreferences store;
    if (c.stored.isValid()) store.setValue(QStringLiteral("theme_mode"), c.stored);
    ThemeModeLocalDatasource source(&store);
    EXPECT_EQ(test::await(source.load()), c.expected) << c.stored.toString().toStdString();
  }
}

// A choice that the store could not keep is a failed save, not a silent success.
TEST_F(ThemeModeTest, SaveFailsWhenTheStoreCannotKeepTheChoice) {
  TestPreferences store;
  store.failFlush = true;
  ThemeModeLocalDatasource source(&store);
  QFuture<void> saved = source.save(ThemeMode::dark);
  // Events are processed until the save ends; waitForFinished() then returns at once or rethrows
  // the stored failure.
  test::waitUntil([&] { return saved.isFinished(); });
  try {
    saved.waitForFinished();
    ADD_FAILURE() << "the save succeeded";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), QStringLiteral("No se pudo guardar la preferencia de tema."));
  }
}

TEST_F(ThemeModeTest, StartsAsSystemAndPublishesTheStoredModeOnceRead) {
  prefs.setValue(QStringLiteral("theme_mode"), QStringLiteral("dark"));
  auto notifier = makeNotifier();
  // No events have run since the notifier was made, so the stored "dark" cannot have been
  // published yet.
  EXPECT_EQ(notifier->mode(), ThemeMode::system);
  int published = 0;
  QObject::connect(notifier.get(), &NotifierBase::changed, [&] { ++published; });
  test::flushEvents();
  EXPECT_EQ(notifier->mode(), ThemeMode::dark);
  EXPECT_EQ(published, 1);
}

TEST_F(ThemeModeTest, SetModeWritesThenPublishes) {
  auto notifier = makeNotifier();
  // Lets the first read finish, so that it cannot mix with the save under test.
  test::flushEvents();
  QFuture<void> done = notifier->setMode(ThemeMode::light);
  EXPECT_EQ(prefs.string(QStringLiteral("theme_mode")), QStringLiteral("light"));
  EXPECT_GE(prefs.syncs, 1);
  EXPECT_EQ(notifier->mode(), ThemeMode::system);  // published only after the write completes
  test::await(done);
  EXPECT_EQ(notifier->mode(), ThemeMode::light);
}

TEST_F(ThemeModeTest, AFailedWriteFailsAndKeepsThePublishedMode) {
  auto notifier = makeNotifier();
  test::flushEvents();
  // Set only after the first load is over, so the failure belongs to setMode alone.
  prefs.failWrites = true;
  QFuture<void> done = notifier->setMode(ThemeMode::dark);
  test::waitUntil([&] { return done.isFinished(); });
  EXPECT_THROW(done.waitForFinished(), Failure);
  EXPECT_EQ(notifier->mode(), ThemeMode::system);
}

TEST_F(ThemeModeTest, AChoiceMadeBeforeTheReadCompletesWins) {
  prefs.setValue(QStringLiteral("theme_mode"), QStringLiteral("dark"));
  auto notifier = makeNotifier();
  // The read of "dark" is still pending here. When it completes during the flush, it must not
  // replace the newer choice.
  auto chosen = notifier->setMode(ThemeMode::light);
  test::flushEvents();
  EXPECT_EQ(notifier->mode(), ThemeMode::light);
}

TEST_F(ThemeModeTest, ControllerAppliesTheResolvedThemeAndFollowsChanges) {
  auto notifier = makeNotifier();
  QPalette lightDesktop;
  lightDesktop.setColor(QPalette::Window, Qt::white);
  // Without a bus the scheme keeps to its palette, so the desktop counts as light on whatever
  // machine runs the test.
  SystemColorScheme system(QDBusConnection(QStringLiteral("not-connected")), lightDesktop);
  ThemeController controller(notifier.get(), &system);
  EXPECT_EQ(controller.brightness(), Brightness::light);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0xF3, 0xF2, 0xF2));

  QList<Brightness> applied;
  // Connected after the controller has applied its first theme, so the list holds only the two
  // later changes.
  QObject::connect(&controller, &ThemeController::themeApplied, [&](Brightness b) { applied << b; });
  test::await(notifier->setMode(ThemeMode::dark));
  EXPECT_EQ(prefs.string(QStringLiteral("theme_mode")), QStringLiteral("dark"));
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x12, 0x10, 0x10));
  EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#4cc09a")));
  test::await(notifier->setMode(ThemeMode::system));
  // Going back to system resolves to the white desktop palette, hence light after dark.
  EXPECT_EQ(applied, (QList<Brightness>{Brightness::dark, Brightness::light}));
  // Palette and style sheet belong to the whole application and outlive this test, so the light
  // theme is put back for the tests that follow.
  applyAppTheme(AppTheme::light());
}

TEST(ThemeModeResolve, SystemFollowsTheDesktop) {
  // The desktop's brightness matters only for the system mode; the last two cases give an explicit
  // mode the opposite desktop to show that it wins.
  EXPECT_EQ(ThemeController::resolve(ThemeMode::system, Brightness::dark), Brightness::dark);
  EXPECT_EQ(ThemeController::resolve(ThemeMode::system, Brightness::light), Brightness::light);
  EXPECT_EQ(ThemeController::resolve(ThemeMode::light, Brightness::dark), Brightness::light);
  EXPECT_EQ(ThemeController::resolve(ThemeMode::dark, Brightness::light), Brightness::dark);
}

}  // namespace
}  // namespace morvia
