// The developer tools as the user meets them, real widgets under the offscreen platform:
// the password dialog against the loopback test server, the inspector's pages and edit
// sheet over a real database file, the log viewer, the updater page against a signed
// feed on loopback, and screenshots.
#include "core/diagnostics/app_logger.h"
#include "core/grpc/grpc_error.h"
#include "core/providers/app_version_provider.h"
#include "core/router/app_router.h"
#include "core/session/api_clients.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "dev_tools_test_support.h"
#include "ed25519_test_keys.h"
#include "fake_updater.h"
#include "features/dev_tools/presentation/pages/app_logs_page.h"
#include "features/dev_tools/presentation/pages/db_local_tools_page.h"
#include "features/dev_tools/presentation/pages/db_table_view_page.h"
#include "features/dev_tools/presentation/pages/dev_tools_home_page.h"
#include "features/dev_tools/presentation/pages/updater_status_page.h"
#include "features/dev_tools/presentation/widgets/db_row_edit_sheet.h"
#include "features/dev_tools/presentation/widgets/dev_tools_password_dialog.h"
#include "features/home/presentation/providers/dev_tools_unlocked_provider.h"
#include "features/updates/data/release_feed_guard.h"
#include "features/updates/presentation/providers/velopack_startup_notifier.h"
#include "grpc/grpc_test_server.h"
#include "local_http_server.h"
#include "proto/devtools.pb.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "update_fixture.h"

#include <QtCore/QDir>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

using db::SqlValue;

// The path gRPC uses on the wire, a slash, the full service name, a slash and the method. Handlers
// are set and received calls are looked up by it, so it must match the proto.
const std::string kVerify = "/devtools.DevToolsService/VerifyDevToolsPassword";

// Searches the whole tree beneath `parent` by object name and gives null when there is no match,
// which some tests use to prove that a widget is absent. Without a type argument it finds a
// QWidget of whatever kind.
template <class T = QWidget>
T* child(QWidget* parent, const char* name) {
  return parent->findChild<T*>(QString::fromLatin1(name));
}

// Finds an overlay by the name of the widget it shows, for the password dialog and the edit sheet.
// An overlay may have no content, hence the null check before asking for its name.
ModalOverlay* overlayWith(const QString& contentName) {
  for (ModalOverlay* o : ModalOverlay::openOverlays())
    if (o->content() && o->content()->objectName() == contentName) return o;
  return nullptr;
}

// Finds an overlay by its own name, for the confirmation dialogs, whose buttons and text are then
// searched for in their content.
ModalOverlay* dialogNamed(const QString& name) {
  for (ModalOverlay* o : ModalOverlay::openOverlays())
    if (o->objectName() == name) return o;
  return nullptr;
}

// Gives an empty text when no snack bar is showing, so tests can poll it while they wait.
QString snackText(QWidget* context) {
  auto* snack = SnackBar::current(context);
  return snack ? snack->text() : QString();
}

// Adds a loopback gRPC server, a router and host windows to the database fixture. The router is
// told that the terminal is enrolled and the tools are unlocked, so pages open without passing the
// password dialog first; that routing input is separate from the notifier the dialog changes.
class DevToolsPagesTest : public DevToolsFixture {
 protected:
  void SetUp() override {
    DevToolsFixture::SetUp();
    applyAppTheme(AppTheme::light());
    // Replaced before a test reads the datasource, so that password checks go to the test server,
    // with an empty interceptor list.
    scope.overrideValue(apiClientsProvider, std::make_shared<ApiClients>(server.channel(), InterceptorList{}));
    // The inputs are worked out by a callback that goes through the `signedIn` member, so a test
    // can swap that function later and the router follows it.
    router = std::make_unique<AppRouter>(
        [this] {
          RedirectInputs in;
          in.signedIn = signedIn();
          in.enrolled = true;
          in.devToolsUnlocked = true;
          return in;
        },
        appRoutes(), QStringLiteral("/dev/db"));
  }
  // Pages hold references to the scope and the router, so the windows go before the base fixture
  // takes its part down.
  void TearDown() override {
    closeWindows();
    DevToolsFixture::TearDown();
  }
  // Overlays are dismissed and their events handled while their host windows still exist; then the
  // windows go, and a second flush handles what their removal has queued.
  void closeWindows() {
    for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
  }
  QWidget* host(QWidget* content, int width = 1024, int height = 700) { return windows.host(content, width, height); }
  std::shared_ptr<DevToolsUnlockedNotifier> unlocked() { return scope.read(devToolsUnlockedProvider); }

  // The result of showing the dialog is discarded, since tests watch the unlocked notifier and the
  // widgets instead. Returns null if no dialog appeared after the events were handled.
  QWidget* openPasswordDialog(QWidget* beneath) {
    static_cast<void>(showDevToolsPasswordDialog(scope.read(devToolsDatasourceProvider), unlocked(), beneath));
    flushEvents();
    ModalOverlay* dialog = overlayWith(QStringLiteral("DevToolsPasswordDialog"));
    return dialog ? dialog->content() : nullptr;
  }
  // The field keeps a refused password, so it is cleared first; otherwise the new text would be
  // added to the old.
  void submit(QWidget* dialog, const QString& password) {
    auto* field = child<QLineEdit>(dialog, "DevToolsPassword");
    field->clear();
    QTest::keyClicks(field, password);
    QTest::mouseClick(child<QPushButton>(dialog, "DevToolsSubmit"), Qt::LeftButton);
  }

  // Members are destroyed in reverse order: windows with their pages first, then the router they
  // refer to, then the server. Keep that order when adding members.
  GrpcTestServer server;
  std::function<bool()> signedIn = [] { return true; };
  std::unique_ptr<AppRouter> router;
  TestWindows windows;
};

// Goes through an empty attempt, a wrong password and a right one in the same dialog, so each step
// also checks that the one before left the dialog usable.
TEST_F(DevToolsPagesTest, PasswordDialogChecksWithTheServer) {
  server.onUnary<devtools::VerifyDevToolsPasswordRequest, devtools::VerifyDevToolsPasswordResponse>(
      kVerify, [](const auto& request, const ReceivedCall&) {
        devtools::VerifyDevToolsPasswordResponse answer;
        // Compared with its blanks, so a password trimmed on the way would be answered as wrong.
        answer.set_valid(request.password() == "  secreto ");
        return answer;
      });
  QWidget* screen = host(new QWidget);
  QWidget* dialog = openPasswordDialog(screen);
  ASSERT_NE(dialog, nullptr);
  auto* error = child<QLabel>(dialog, "DevToolsPasswordError");
  auto* field = child<QLineEdit>(dialog, "DevToolsPassword");
  EXPECT_EQ(field->echoMode(), QLineEdit::Password);

  // Empty: nothing is sent.
  QTest::mouseClick(child<QPushButton>(dialog, "DevToolsSubmit"), Qt::LeftButton);
  EXPECT_EQ(error->text(), "Ingresa la contraseña");
  // The empty field is caught in the dialog itself, before a call is made.
  EXPECT_TRUE(server.calls().empty());

  submit(dialog, "malo");
  EXPECT_EQ(error->text(), "");  // the next attempt clears the error first
  // Checked before waiting, while the call is under way: the field is locked so that the text
  // cannot change under the pending check.
  EXPECT_FALSE(field->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return error->text() == "Contraseña incorrecta"; }));
  // A wrong password stays in the field so that the user can correct it.
  EXPECT_EQ(field->text(), "malo");
  EXPECT_TRUE(field->isEnabled());
  EXPECT_FALSE(unlocked()->isUnlocked());

  // Blanks are part of the password; Enter submits too.
  field->clear();
  QTest::keyClicks(field, "  secreto ");
  QTest::keyClick(field, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return unlocked()->isUnlocked(); }));
  // The last call received is the one from the Enter key; the earlier one carried "malo".
  EXPECT_EQ(server.callsTo(kVerify).back().request<devtools::VerifyDevToolsPasswordRequest>().password(), "  secreto ");
  ASSERT_TRUE(waitUntil([&] { return overlayWith("DevToolsPasswordDialog") == nullptr; }));
  EXPECT_EQ(snackText(screen), "Dev Tools desbloqueadas");
  // Nothing typed reaches the log.
  EXPECT_FALSE(await(AppLogger::readAll()).contains("secreto"));
}

// Covers calls that fail with and without a message, and then an answer that arrives after its
// dialog has gone.
TEST_F(DevToolsPagesTest, PasswordDialogShowsCallFailuresAndDropsLateAnswers) {
  QWidget* screen = host(new QWidget);
  server.fail(kVerify, grpc::StatusCode::UNAVAILABLE, "sin red");
  QWidget* dialog = openPasswordDialog(screen);
  submit(dialog, "clave");
  auto* error = child<QLabel>(dialog, "DevToolsPasswordError");
  ASSERT_TRUE(waitUntil([&] { return !error->text().isEmpty(); }));
  EXPECT_EQ(error->text(), "Error de conexión: sin red");
  server.fail(kVerify, grpc::StatusCode::PERMISSION_DENIED, "");
  submit(dialog, "clave");
  // The server sent no message this time, so the status code stands in for it: PERMISSION_DENIED
  // is 7. Waiting for the exact text keeps the earlier error from passing as this one.
  ASSERT_TRUE(waitUntil([&] { return error->text() == "Error de conexión: 7"; }));

  // Closed while the server thinks: a right answer that comes later unlocks nothing.
  std::shared_ptr<ServerCall> held;
  std::mutex mutex;
  server.handle(kVerify, [&](const std::shared_ptr<ServerCall>& call) {
    std::lock_guard lock(mutex);
    held = call;
  });
  submit(dialog, "clave");
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard lock(mutex);
    return held != nullptr;
  }));
  // From here on `dialog` and `error` belong to a dismissed dialog and must not be used; the
  // second attempt below looks its widgets up again.
  overlayWith("DevToolsPasswordDialog")->dismiss();
  flushEvents();
  devtools::VerifyDevToolsPasswordResponse yes;
  yes.set_valid(true);
  // The late answer says the password is right. It would unlock the tools if the closed dialog
  // still acted on it.
  held->write(yes);
  held->finish();
  // A later check that ends is a sign the dropped answer has been handled too.
  server.fail(kVerify, grpc::StatusCode::UNAVAILABLE, "otra vez");
  QWidget* again = openPasswordDialog(screen);
  submit(again, "clave");
  ASSERT_TRUE(waitUntil([&] { return child<QLabel>(again, "DevToolsPasswordError")->text() == "Error de conexión: otra vez"; }));
  EXPECT_FALSE(unlocked()->isUnlocked());
  // The success message must be missing too, not just the unlocked state.
  EXPECT_EQ(snackText(screen), "");
}

TEST_F(DevToolsPagesTest, HomeCardsPushTheirTools) {
  // Starts from the home page so that the stack holds one entry before a card is clicked.
  router->go(QStringLiteral("/dev"));
  auto* page = new DevToolsHomePage(*router);
  host(page);
  const auto cards = page->findChildren<QWidget*>(QStringLiteral("DevToolCard"));
  ASSERT_EQ(cards.size(), 4);
  // Cards are picked by position, so a change in their order must be followed here: index 2 is the
  // log viewer.
  QTest::mouseClick(cards[2], Qt::LeftButton);
  EXPECT_EQ(router->location(), "/dev/logs");
  // Two entries mean that the tool was put on top of the home page and did not replace it, which
  // is what gives the back button somewhere to return to.
  EXPECT_EQ(router->state().stack.size(), 2);
  // Back from a tool returns to the page it was opened from.
  auto* logs = new AppLogsPage(*router);
  host(logs);
  QTest::mouseClick(child<QToolButton>(logs, "PageBarBackButton"), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/dev");
}

// Takes one table through opening, a cancelled clearing and a confirmed one, with the database
// count as proof at both ends.
TEST_F(DevToolsPagesTest, InspectorListsTablesOpensOneAndClearsItAfterAsking) {
  addCities(3);
  addUnsentRecords();
  auto* page = new DbLocalToolsPage(scope, *router);
  host(page);
  // Looks the card up again at each call, so that waits see the list as it is now and no pointer
  // is kept across a refresh. Null means that no card has that name.
  const auto card = [&](const QString& name) -> QWidget* {
    for (auto* c : page->findChildren<QWidget*>(QStringLiteral("TableCard")))
      if (c->accessibleName() == name) return c;
    return nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return card("cities") != nullptr; }));
  EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("TableCard")).size(), 26);
  EXPECT_EQ(child<QLabel>(card("cities"), "TableCounts")->text(), "3 columnas · 3 filas");
  EXPECT_EQ(child(card("brands"), "ClearTableButton"), nullptr);  // nothing to empty

  QTest::mouseClick(card("cities"), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/dev/db/table");
  // The route is the same for every table; the table's name travels beside it as the extra value.
  EXPECT_EQ(router->state().current()->extra.toString(), "cities");

  QTest::mouseClick(child<QToolButton>(card("cities"), "ClearTableButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return dialogNamed("ClearTableDialog") != nullptr; }));
  const QString question = child<QLabel>(dialogNamed("ClearTableDialog")->content(), "DialogText")->text();
  // The warning about unsent records is shown even though `cities` holds none of them: the one
  // sale and the one cash session were added by `addUnsentRecords`.
  EXPECT_EQ(question,
            "¿Eliminar las 3 filas de \"cities\"? Esta acción no se puede deshacer.\n\nSe perderán registros que aún "
            "no llegan al servidor: 1 venta, 1 sesión de caja.");
  // Cancelling leaves everything.
  dialogNamed("ClearTableDialog")->dismiss();
  flushEvents();
  EXPECT_EQ(count("cities"), 3);

  QTest::mouseClick(child<QToolButton>(card("cities"), "ClearTableButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return dialogNamed("ClearTableDialog") != nullptr; }));
  // The confirm button starts the deletion, which ends later; the snack bar with its row count is
  // the sign that it is done.
  QTest::mouseClick(child<QPushButton>(dialogNamed("ClearTableDialog")->content(), "ClearTableConfirm"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return snackText(page) == "3 filas eliminadas de cities"; }));
  EXPECT_EQ(count("cities"), 0);
  // The list refreshes by itself: with 0 rows the card stays but loses its button. The card is
  // tested for null first because it may be gone for a moment.
  ASSERT_TRUE(waitUntil([&] { return card("cities") && !child(card("cities"), "ClearTableButton"); }));
}

// Runs the same reset as the provider tests, but from the page's button, and follows it to where
// the user ends up.
TEST_F(DevToolsPagesTest, ResetTerminalEmptiesEverythingAndLeadsToSignIn) {
  enrolTerminal("dev-1", "st-1");
  signInUser("org-1", "u-1", "Ana");
  // Replaces the fixed answer with the real session. Without this the router would go on believing
  // that the user is signed in, and the wait for "/login" would time out.
  signedIn = [this] { return scope.read(sessionProvider)->session().has_value(); };
  addCities(2);
  auto* page = new DbLocalToolsPage(scope, *router);
  host(page);
  QTest::mouseClick(child<QToolButton>(page, "ResetTerminalButton"), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([] { return dialogNamed("ResetTerminalDialog") != nullptr; }));
  // Just the start of the text is compared, so the later items of the list can change without
  // touching this test.
  EXPECT_TRUE(child<QLabel>(dialogNamed("ResetTerminalDialog")->content(), "DialogText")
                  ->text()
                  .startsWith("Esto deja la app como recién instalada:\n\n• Vacía todas las tablas locales.\n"));
  QTest::mouseClick(child<QPushButton>(dialogNamed("ResetTerminalDialog")->content(), "ResetTerminalConfirm"),
                    Qt::LeftButton);
  // Nothing here navigates to the sign-in page: the location changes because the session has ended
  // and the router's inputs now say signed out.
  ASSERT_TRUE(waitUntil([&] { return router->location() == "/login"; }));
  EXPECT_EQ(count("cities"), 0);
  EXPECT_TRUE(prefs->keys().isEmpty());
  EXPECT_FALSE(scope.read(sessionProvider)->session().has_value());
}

// Opens the sheet three ways in effect: saved untouched, saved with a bad value, and saved with
// good ones.
TEST_F(DevToolsPagesTest, TablePageShowsTheFirstRowsAndTheSheetWritesTypedValues) {
  addCities(250);
  auto* page = new DbTableViewPage(scope, *router, QStringLiteral("cities"));
  host(page);
  ASSERT_TRUE(waitUntil([&] { return page->grid()->rowCount() == 200; }));
  EXPECT_EQ(page->header()->text(), "Mostrando 200 de 250 filas");
  EXPECT_EQ(page->grid()->item(0, 1)->text(), "Ciudad 000");

  // Untouched: nothing is written.
  QTest::mouseClick(page->grid()->viewport(), Qt::LeftButton, {}, page->grid()->visualRect(page->grid()->model()->index(0, 0)).center());
  ModalOverlay* sheet = nullptr;
  // The condition stores the overlay as well as testing it, so `sheet` is set once the wait
  // succeeds.
  ASSERT_TRUE(waitUntil([&] { return (sheet = overlayWith("DbRowEditSheet")) != nullptr; }));
  auto* edit = static_cast<DbRowEditSheet*>(sheet->content());
  EXPECT_EQ(edit->field("code"), nullptr);  // the key is shown, not edited
  edit->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return snackText(page) == "Sin cambios"; }));
  // The sheet must be gone before the next one opens, or the lookup by name could find this one
  // again.
  ASSERT_TRUE(waitUntil([&] { return overlayWith("DbRowEditSheet") == nullptr; }));

  // Row 1 is the city c001, as rows count from 0; its sort order before the edit is 1.
  page->openRow(1);
  ASSERT_TRUE(waitUntil([&] { return (sheet = overlayWith("DbRowEditSheet")) != nullptr; }));
  edit = static_cast<DbRowEditSheet*>(sheet->content());
  // Has digits but is not an integer. Saving puts the error beside the field, keeps the sheet open
  // and writes nothing, so the same sheet is corrected below.
  edit->field("sort_order")->setText("1-2");
  edit->saveButton()->click();
  EXPECT_EQ(edit->fieldError("sort_order")->text(), "Entero inválido");
  EXPECT_EQ(queryOne("SELECT sort_order FROM cities WHERE code = 'c001'"), "1");
  edit->field("sort_order")->clear();  // not nullable: 0
  // The blanks around the name must reach the database as typed.
  edit->field("name")->setText(" Ñuñoa ");
  edit->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return snackText(page) == "1 fila(s) actualizada(s)"; }));
  EXPECT_EQ(queryOne("SELECT sort_order || '|' || name FROM cities WHERE code = 'c001'"), "0| Ñuñoa ");
  // The grid reloads after the save. Its item may be missing while the rows are being refilled,
  // hence the null check before reading the text.
  ASSERT_TRUE(waitUntil([&] { return page->grid()->item(1, 1) && page->grid()->item(1, 1)->text() == " Ñuñoa "; }));
}

TEST_F(DevToolsPagesTest, SheetWritesNullForEmptiedNullableFieldsAndBooleansAsIntegers) {
  // The row starts with an image path and an active flag of 1, so that both changes below are
  // visible in the stored result.
  execOn({"brands"}, "INSERT INTO brands (id, org_id, name, image_path, active, updated_at) "
                     "VALUES ('b1', 'o', 'Marca', '/img.png', 1, 1700000000)");
  auto* page = new DbTableViewPage(scope, *router, QStringLiteral("brands"));
  host(page);
  ASSERT_TRUE(waitUntil([&] { return page->grid()->rowCount() == 1; }));
  page->openRow(0);
  ModalOverlay* sheet = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (sheet = overlayWith("DbRowEditSheet")) != nullptr; }));
  auto* edit = static_cast<DbRowEditSheet*>(sheet->content());
  edit->field("image_path")->clear();
  edit->toggle("active")->setChecked(false);
  edit->field("updated_at")->setText("1800000000");
  edit->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return snackText(page) == "1 fila(s) actualizada(s)"; }));
  // `quote` turns NULL into the text NULL, which tells it from an empty string and keeps the
  // joined result from becoming NULL as a whole. `typeof` proves that the typed digits were stored
  // as an integer and not as text.
  EXPECT_EQ(queryOne("SELECT quote(image_path) || '|' || active || '|' || typeof(updated_at) || updated_at FROM brands"),
            "NULL|0|integer1800000000");
}

TEST_F(DevToolsPagesTest, LogViewerShowsTheLastLinesAndCopiesAll) {
  const QString folder = await(AppLogger::path()).value();
  QStringList lines;
  for (int i = 1; i <= 1000; ++i) lines << QStringLiteral("línea %1").arg(i);
  // Written straight to the log file and closed before the page is created, so the page finds the
  // complete text.
  QFile file(folder + "/morvia.log");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(lines.join('\n').toUtf8());
  file.close();

  auto* page = new AppLogsPage(*router);
  host(page);
  // The button is enabled once the log has been read, so it serves as the sign that loading is
  // over.
  ASSERT_TRUE(waitUntil([&] { return page->copyButton()->isEnabled(); }));
  EXPECT_EQ(page->folderLine()->text(), "Carpeta: " + folder);
  // The view holds the last 400 lines: with 1000 in the file it starts at 1000 - 400 + 1 = 601.
  // Copying is not cut and takes all 1000.
  EXPECT_TRUE(page->logView()->toPlainText().startsWith("línea 601\n"));
  EXPECT_TRUE(page->emptyNote()->isHidden());
  page->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.join('\n'));
  EXPECT_EQ(snackText(page), "Registro copiado");

  // Without a file the reload must show the note for an empty log and not fail.
  ASSERT_TRUE(QFile::remove(folder + "/morvia.log"));
  page->reload();
  ASSERT_TRUE(waitUntil([&] { return page->emptyNote()->isVisible(); }));
  page->copyButton()->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

// Adds an HTTP server for the release index, two signing keys and two fake updaters, one for the
// check at start-up and one for the check made from the page.
class UpdaterPageTest : public DevToolsPagesTest {
 protected:
  // Must run before the page is created, since it replaces the providers the page reads. `keys`
  // becomes the list of pinned keys; an empty list stands for a build without them.
  void useFeed(QList<PinnedKey> keys) {
    ReleaseFeedConfig config;
    config.baseUrl = http.baseUrl();
    config.channel = QStringLiteral("linux");
    config.pinnedKeys = std::move(keys);
    config.packageFolders = {dir.path()};
    auto guard = std::make_shared<ReleaseFeedGuard>(config, clock);
    scope.overrideValue(releaseFeedGuardProvider, guard);
    scope.overrideValue<Updater>(updaterProvider, updater);
    // The start-up check does not finish, which holds its line at the "Consultando" text while the
    // manual checks go on with the other updater.
    startupUpdater->checkHangs = true;
    scope.overrideValue(startupUpdateProvider, std::make_shared<VelopackStartupNotifier>(startupUpdater, guard, clock));
    scope.overrideValue(appVersionProvider, std::make_shared<AsyncValue<QString>>(AsyncValue<QString>::data("1.1.0")));
  }
  // The signature is made over the same bytes that are served, so build the index once and do not
  // format it again in between. By default it is signed with `key` under the name k1; another name
  // and signer give an index whose key is not pinned.
  void publish(const QString& sha, const QString& keyId = QStringLiteral("k1"), const Ed25519TestKey* signer = nullptr) {
    const QByteArray feed = feedJson({{"1.2.0", "Full", "Morvia-1.2.0-full.tar.gz", sha}});
    http.set("/releases.linux.json", feed);
    http.set("/releases.linux.json.sig", (signer ? signer : &key)->signatureFile(keyId, feed));
  }
  QString checkNow(UpdaterStatusPage* page) {
    page->checkButton()->click();
    // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
    // function that returns one. The button is disabled during the check, and its return marks the
    // end.
    EXPECT_FALSE(page->checkButton()->isEnabled());
    waitUntil([&] { return page->checkButton()->isEnabled(); });
    return page->checkNote()->text();
  }

  LocalHttpServer http;
  Ed25519TestKey key;
  Ed25519TestKey otherKey;
  std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
  std::shared_ptr<FakeUpdater> startupUpdater = std::make_shared<FakeUpdater>();
};

// The outcomes build on one another: the fake updater and the published index keep what an earlier
// step set, so moving a step changes what the next one sees.
TEST_F(UpdaterPageTest, ManualCheckReportsEachOutcome) {
  useFeed({PinnedKey{QStringLiteral("k1"), key.publicKey()}});
  auto* page = new UpdaterStatusPage(scope, *router);
  host(page);
  EXPECT_EQ(page->startupLine()->text(), "Consultando el canal…");
  EXPECT_EQ(page->valueOf("Versión instalada")->text(), "1.1.0");
  EXPECT_EQ(page->valueOf("Canal")->text(), http.baseUrl());
  EXPECT_EQ(page->valueOf("Índice")->text(), "releases.linux.json");
  EXPECT_EQ(page->valueOf("Claves pinneadas")->text(), "k1");

  // The fake updater offers no version yet, so the page reports up to date although no index has
  // been published.
  EXPECT_EQ(checkNow(page), "Al día: el canal no ofrece una versión más nueva.");
  EXPECT_EQ(updater->channel, "linux");

  updater->update = UpdateInfo{"1.2.0", "ABCDEF01", "Morvia-1.2.0-full.tar.gz", 10};
  // The hash is signed in lower case and offered by the channel in upper case; the two must count
  // as equal.
  publish("abcdef01");
  EXPECT_EQ(checkNow(page),
            "Disponible 1.2.0, firma verificada con la clave \"k1\". Se aplicaría en el próximo arranque.");
  // The signature is valid, but it covers another hash than the one on the channel. The message
  // shows both values so that they can be compared.
  publish("ffff");
  EXPECT_EQ(checkNow(page), "Disponible 1.2.0, pero el sha256 firmado no coincide con el del canal. No se "
                            "aplicaría.\n  firmado: ffff\n  canal  : ABCDEF01");
  // The signed index still lists 1.2.0 alone, so an offer of 1.3.0 has no signed entry to match.
  updater->update->version = "1.3.0";
  EXPECT_EQ(checkNow(page), "Disponible 1.3.0, pero el índice firmado NO la declara. No se aplicaría.");
  // Signed by a key that is not pinned. The offered 1.3.0 is also missing from this index, yet the
  // trust message comes out, so the signature is judged before the contents.
  publish("abcdef01", "k9", &otherKey);
  EXPECT_TRUE(checkNow(page).startsWith("CONFIANZA: "));
  // A failed check is reported with its own message, whatever the last published index says.
  updater->checkFailure = Failure(QStringLiteral("sin conexión"));
  EXPECT_EQ(checkNow(page), "Falló: sin conexión");
}

TEST_F(UpdaterPageTest, WithoutPinnedKeysOnlyTheReasonIsShown) {
  useFeed({});
  auto* page = new UpdaterStatusPage(scope, *router);
  host(page);
  // Without keys no signature can be verified, so the page has no check button at all and explains
  // why instead.
  EXPECT_EQ(page->checkButton(), nullptr);
  EXPECT_EQ(page->valueOf("Claves pinneadas")->text(), "(ninguna)");
  EXPECT_TRUE(page->findChild<QLabel*>("UpdaterNote")->text().startsWith("Este build se compiló SIN claves"));
}

// Pictures of every page in both themes and two window sizes, for a look by eye.
TEST_F(UpdaterPageTest, Screenshots) {
  // The folder comes from the environment when MORVIA_TEST_TMP is set and is the system's
  // temporary folder otherwise.
  const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/dev-tools-screens");
  QDir().mkpath(folder);
  useFeed({PinnedKey{QStringLiteral("k1"), key.publicKey()}});
  addCities(250);
  addUnsentRecords();
  AppLogger::info("Arranque", "Ventana lista");
  // Drained before a log page opens, because that page reads the log file.
  AppLogger::drain();
  // Two themes by two sizes make four rounds of eight pictures, 32 files. The data is filled in
  // once above, so no round may change it.
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      // The first round gives "-1024x700-light.png", so its home page is saved as
      // "home-1024x700-light.png".
      const QString suffix = QStringLiteral("-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      // Handles waiting events first, so that a dialog or sheet opened just before is laid out
      // when the picture is taken.
      const auto shoot = [&](QWidget* window, const char* name) {
        flushEvents();
        EXPECT_TRUE(grabWithOverlays(window).save(folder + "/" + name + suffix));
      };
      shoot(host(new DevToolsHomePage(*router), size.width(), size.height()), "home");
      auto* tools = new DbLocalToolsPage(scope, *router);
      QWidget* toolsWindow = host(tools, size.width(), size.height());
      waitUntil([&] { return tools->findChildren<QWidget*>("TableCard").size() == 26; });
      shoot(toolsWindow, "db");
      // Opens the question and no more. It is dismissed below without confirming, because a real
      // reset would empty the tables that the following pictures show.
      tools->resetTerminal();
      waitUntil([] { return dialogNamed("ResetTerminalDialog") != nullptr; });
      shoot(toolsWindow, "db-reset");
      dialogNamed("ResetTerminalDialog")->dismiss();
      auto* table = new DbTableViewPage(scope, *router, QStringLiteral("cities"));
      QWidget* tableWindow = host(table, size.width(), size.height());
      waitUntil([&] { return table->grid()->rowCount() == 200; });
      shoot(tableWindow, "table");
      table->openRow(3);
      shoot(tableWindow, "table-sheet");
      for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
      auto* logs = new AppLogsPage(*router);
      QWidget* logsWindow = host(logs, size.width(), size.height());
      waitUntil([&] { return logs->copyButton()->isEnabled(); });
      shoot(logsWindow, "logs");
      auto* updates = new UpdaterStatusPage(scope, *router);
      QWidget* updatesWindow = host(updates, size.width(), size.height());
      // Run for its effect on the page: the picture then includes the note with the result.
      checkNow(updates);
      shoot(updatesWindow, "updates");
      QWidget* passwordWindow = host(new QWidget, size.width(), size.height());
      openPasswordDialog(passwordWindow);
      shoot(passwordWindow, "password");
      // Each round starts without windows or overlays from the one before, so no dialog in the old
      // theme or size is left over.
      closeWindows();
    }
  }
}

}  // namespace
}  // namespace morvia::test
