// The users screens as real widgets offscreen, talking real gRPC to the loopback test
// server over a real database file: the role editor's refusal and its invalid modules,
// the user form's checks and what it sends, the account sheet's store rules and sign
// out, the password dialog's phases on the fake clock, and screenshots.
#include "core/providers/core_providers.h"
#include "core/router/app_router.h"
#include "core/router/route_table.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/session/api_clients.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/record_route_page.h"
#include "core/widgets/search_text_field.h"
#include "core/widgets/server_text.h"
#include "core/widgets/snack_bar.h"
#include "database/app_database.h"
#include "features/users/presentation/pages/role_pages.h"
#include "features/users/presentation/providers/user_providers.h"
#include "features/users/presentation/pages/user_pages.h"
#include "features/users/presentation/widgets/account_sheet.h"
#include "features/users/presentation/widgets/users_widgets.h"
#include "features/users/users_registration.h"
#include "grpc/grpc_test_server.h"
#include "proto/store.pb.h"
#include "proto/user.pb.h"
#include "screens/screen_capture.h"
#include "screens/test_windows.h"
#include "terminal/terminal_scope_fixture.h"
#include "test_helpers.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Each test hosts a page, form or dialog in an offscreen window, works it with simulated clicks
// and keys, and checks both what it shows and which requests reached the loopback server. The
// fixture scripts a small set of stores, roles and users, signs a user in and builds a router; a
// test that needs other data scripts a new answer before the widget or the reload that reads it.
// Answers arrive through the event loop, so tests wait for a widget, a flag or a call count before
// reading what depends on it. Overlays and windows have to be gone before the base fixture is torn
// down.
const std::string kUserService = "/user.UserService/";
const std::string kStores = "/store.StoreService/GetStoresByOrg";

// The scope, the preferences and the fake clock come from the base fixture. The members here are
// destroyed in reverse order, so the router goes before the windows and the windows before the
// server.
class UsersPagesTest : public TerminalScopeFixture {
 protected:
  // The base runs first because everything here builds on its scope and preferences. The answers
  // are scripted before the sign-in, so whatever starts loading when the session changes finds
  // them ready.
  void SetUp() override {
    TerminalScopeFixture::SetUp();
    applyAppTheme(AppTheme::light());
    scope.overrideValue(apiClientsProvider, std::make_shared<ApiClients>(server.channel(), InterceptorList{}));
    scope.overrideValue(themeModeDatasourceProvider, std::make_shared<ThemeModeLocalDatasource>(prefs.get()));
    replyStores({{"s1", "Almacén Centro", "Av. Matta 120"}, {"s2", "Bodega Sur", ""}});
    user::ListRolesResponse roles;
    // The order matters to the tests that pick a role by position: index 0 is r1 "Caja" and index
    // 1 is r2 "Gerente".
    for (const auto& [id, name] : {std::pair{"r1", "Caja"}, std::pair{"r2", "Gerente"}}) {
      auto* r = roles.add_roles();
      r->set_id(id);
      r->set_name(name);
      r->set_active(true);
    }
    server.reply(kUserService + "ListRoles", roles);
    user::ListUsersResponse users;
    auto* u = users.add_users();
    u->set_id("u1");
    u->set_name("Ana Pérez");
    u->set_email("ana@almacen.cl");
    u->set_role_id("r1");
    u->set_role_name("Caja");
    u->set_active(true);
    // The second user has no name, no role and is inactive, which gives the list test its "?"
    // badge, its inactive pill and a record that a search for "caja" passes over.
    auto* v = users.add_users();
    v->set_id("u2");
    v->set_name("");
    v->set_email("sin.nombre@almacen.cl");
    v->set_active(false);
    server.reply(kUserService + "ListUsers", users);
    signInUser("org-1", "u-9", "Marta Díaz");
    // The router asks this function for its redirect inputs. Signed in, enrolled and with a
    // permission check that never redirects, it lets the tests reach the addresses they ask for.
    router = std::make_unique<AppRouter>(
        [] {
          RedirectInputs in;
          in.signedIn = true;
          in.enrolled = true;
          in.permissionRedirect = [](const QString&, const QString&) { return std::optional<QString>(); };
          return in;
        },
        appRoutes(), QStringLiteral("/users"));
  }
  // Overlays are dismissed before the windows they lie over, with events run after each step so
  // that queued work finishes while the scope still exists. The theme is application-wide and is
  // set back to light because the screenshot test ends in dark.
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
    flushEvents();
    windows.clear();
    flushEvents();
    TerminalScopeFixture::TearDown();
    applyAppTheme(AppTheme::light());
  }

  // The fields are plain pointers, so the strings behind them must live until replyStores returns.
  // They are copied into the message there and are not needed afterwards.
  struct Store {
    const char* id;
    const char* name;
    const char* address;
  };
  // Replaces the earlier answer of the stores call; a form or sheet opened afterwards reads the
  // new one.
  void replyStores(const QList<Store>& stores) {
    store::GetStoresByOrgResponse answer;
    for (const Store& s : stores) {
      auto* item = answer.add_stores();
      item->set_id(s.id);
      item->set_name(s.name);
      item->set_address(s.address);
    }
    server.reply(kStores, answer);
  }

  // A missing widget is recorded as a failure and null is returned, so the caller goes on. Without
  // a template argument it looks for a push button.
  template <class W = QPushButton>
  W* find(QWidget* in, const char* name) {
    auto* w = in->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Null stands for both missing and hidden. Visibility is asked relative to `in`, so the answer
  // does not depend on whether the window around it is on screen.
  QLabel* visibleLabel(QWidget* in, const char* name) {
    auto* l = in->findChild<QLabel*>(QString::fromLatin1(name));
    return l && l->isVisibleTo(in) ? l : nullptr;
  }
  // The name may sit on the overlay or on its content, so both are compared. All matches are
  // returned, which lets a test check that a second request opened no second overlay.
  QList<ModalOverlay*> overlaysNamed(const QString& name) {
    QList<ModalOverlay*> found;
    for (auto* o : ModalOverlay::openOverlays())
      if (o->objectName() == name || (o->content() && o->content()->objectName() == name)) found.append(o);
    return found;
  }

  // `closed` stays empty until the form asks to close and then tells whether it saved. The
  // callback writes through the pointer, so the caller's variable has to be there when the form
  // closes.
  RoleFormPage* openRoleForm(const std::optional<RoleEntity>& role, std::optional<bool>* closed) {
    auto* form = new RoleFormPage(scope, role, [closed](bool saved) { *closed = saved; });
    windows.host(form, 560, 760);
    flushEvents();
    return form;
  }
  // The cards share one object name, so the moduleKey property tells them apart. An unknown key is
  // recorded as a failure and gives null.
  QWidget* moduleCard(QWidget* form, const QString& key) {
    for (auto* card : form->findChildren<QFrame*>(QStringLiteral("ModuleAccessCard")))
      if (card->property("moduleKey").toString() == key) return card;
    ADD_FAILURE() << key.toStdString();
    return nullptr;
  }
  // A null button fails and returns from this helper, though not from the test that called it.
  // Events are run after the click, so the queued effects are in place when it returns.
  void click(QAbstractButton* b) {
    ASSERT_TRUE(b);
    // Near the start: a check box takes clicks on its box and label only.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    flushEvents();
  }

  GrpcTestServer server;
  TestWindows windows;
  std::unique_ptr<AppRouter> router;
};

TEST_F(UsersPagesTest, TheRoleEditorRefusesNoModulesAndSendsOnlyWhatIsOn) {
  // The lambda is called on the spot, which builds the answer inside the argument without leaving
  // a message variable in the test.
  server.reply(kUserService + "CreateRole", [] {
    user::CreateRoleResponse r;
    r.set_id("r9");
    return r;
  }());
  std::optional<bool> closed;
  auto* form = openRoleForm(std::nullopt, &closed);
  // Typed with spaces on both sides: the request at the end must carry "Ventas", so this form
  // trims the name although the repository would not.
  QTest::keyClicks(find<QLineEdit>(form, "RoleNameField"), "  Ventas  ");

  // Nothing on: an empty list would mean every module, so the save stops and says so.
  click(form->fullSaveButton());
  ASSERT_NE(visibleLabel(form, "RoleRefusal"), nullptr);
  EXPECT_EQ(visibleLabel(form, "RoleRefusal")->text(), QStringLiteral("Elige al menos un módulo."));
  EXPECT_TRUE(server.callsTo(kUserService + "CreateRole").empty());

  // "Solo algunas" then unticking its only page: both saves are off until fixed.
  click(find<QCheckBox>(moduleCard(form, "sales"), "ModuleSwitch"));
  click(find(moduleCard(form, "sales"), "SomePagesChoice"));
  auto ticks = moduleCard(form, "sales")->findChildren<QCheckBox*>(QStringLiteral("SectionTick"));
  // Choosing "some pages" leaves the first of the three pages ticked. The click below removes the
  // only one, and a module that is on without any page is invalid.
  ASSERT_EQ(ticks.size(), 3);
  EXPECT_TRUE(ticks[0]->isChecked());
  click(ticks[0]);
  EXPECT_NE(visibleLabel(moduleCard(form, "sales"), "ModuleInvalid"), nullptr);
  EXPECT_FALSE(form->fullSaveButton()->isEnabled());
  EXPECT_FALSE(form->saveButton()->isEnabled());
  // Choosing all pages mends the module, which is why the request carries the single permission
  // "sales" and no entry for a page.
  click(find(moduleCard(form, "sales"), "AllPagesChoice"));
  EXPECT_TRUE(form->fullSaveButton()->isEnabled());

  // The refusal was tried with one save button and the successful save uses the other, so both are
  // covered.
  click(form->saveButton());
  ASSERT_TRUE(waitUntil([&] { return closed.has_value(); }));
  EXPECT_TRUE(*closed);
  const auto sent = server.callsTo(kUserService + "CreateRole").back().request<user::CreateRoleRequest>();
  EXPECT_EQ(sent.name(), "Ventas");
  // One permission and no more: modules whose switch stayed off are not sent.
  ASSERT_EQ(sent.permissions_size(), 1);
  EXPECT_EQ(sent.permissions(0).module(), "sales");
  EXPECT_EQ(sent.permissions(0).operation(), "view");
}

TEST_F(UsersPagesTest, ARoleWithFullAccessTodayOpensWithANoteAndCannotBeSavedEmpty) {
  std::optional<bool> closed;
  // A stored role without permissions has every module. The editor shows that as a note with all
  // switches off, so saving it untouched meets the same refusal as an empty new role.
  auto* form = openRoleForm(RoleEntity{"r1", "Dueño", "", true, {}}, &closed);
  EXPECT_NE(visibleLabel(form, "FullAccessNote"), nullptr);
  for (auto* s : form->findChildren<QCheckBox*>(QStringLiteral("ModuleSwitch"))) EXPECT_FALSE(s->isChecked());
  click(form->fullSaveButton());
  EXPECT_NE(visibleLabel(form, "RoleRefusal"), nullptr);
  EXPECT_TRUE(server.callsTo(kUserService + "UpdateRole").empty());
}

// A store's and a role's names are the server's: whatever their length, markup and line
// breaks, each is one plain cut line (the store's beside a box without text of its own),
// and the form keeps the width it was given. A click on the name ticks its box.
TEST_F(UsersPagesTest, LongStoreAndRoleNamesAreOneCutLineInTheUserForm) {
  // Each part tries one thing: the tags try the plain text format, the line break tries the single
  // line, and the 100,000 letters try the width and the cut.
  const std::string longName = "<b>Centro</b>\n" + std::string(100000, 'C');
  replyStores({{"s1", longName.c_str(), "Av. Matta 120"}, {"s2", "Bodega Sur", ""}});
  user::ListRolesResponse roles;
  auto* r = roles.add_roles();
  r->set_id("r1");
  r->set_name(longName);
  r->set_active(true);
  // Both answers are replaced before the form is built, so the long names are there when it fills
  // its role field and its store list.
  server.reply(kUserService + "ListRoles", roles);
  auto* form = new UserFormPage(scope, std::nullopt, [](bool) {});
  windows.host(form, 520, 700);
  // The role field and the store list depend on separate calls that may finish in either order, so
  // the test waits for both.
  ASSERT_TRUE(waitUntil([&] { return form->findChild<QComboBox*>("RoleField") && form->findChild<QFrame*>("StoreMultiSelect"); }));
  flushEvents();
  const auto boxes = form->findChildren<QCheckBox*>(QStringLiteral("StoreChoice"));
  ASSERT_EQ(boxes.size(), 2);
  const auto names = form->findChildren<QLabel*>(QStringLiteral("StoreChoiceName"));
  ASSERT_EQ(names.size(), 2);
  QLabel* name = names.first();
  EXPECT_TRUE(boxes.first()->text().isEmpty()) << "a check box lays its text out whole";
  EXPECT_TRUE(isServerLabel(name));
  EXPECT_EQ(name->textFormat(), Qt::PlainText);
  EXPECT_FALSE(name->text().contains(QLatin1Char('\n')));
  // The minimum size hint is the width the layout insists on. Above 520, the width hosted here, a
  // long name would be pushing the form wider.
  EXPECT_LE(form->minimumSizeHint().width(), 520);
  EXPECT_LE(form->findChild<QComboBox*>("RoleField")->sizeHint().width(), 520) << "a role's name sets no width";
  // The name sent has 100,014 characters, so a limit of 1100 can be met only if the item text
  // itself was cut, not merely its drawing.
  EXPECT_LE(form->findChild<QComboBox*>("RoleField")->itemText(0).size(), 1100) << "one capped line";
  QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(4, name->height() / 2));
  EXPECT_TRUE(boxes.first()->isChecked());
}

TEST_F(UsersPagesTest, TheUserFormChecksAndSendsWhatWasTyped) {
  // Editing a user with no role: the role is asked for; stores the organisation no
  // longer lists stay chosen.
  server.reply(kUserService + "UpdateUser", user::UpdateUserResponse{});
  std::optional<bool> closed;
  // The user has an empty role id and one store, "gone", that is not among the two the server
  // lists.
  auto* edit = new UserFormPage(scope, UserEntity{"u5", "Ana", "ana@x.cl", "", "", true, {"gone"}},
                                [&closed](bool saved) { closed = saved; });
  windows.host(edit, 520, 700);
  ASSERT_TRUE(waitUntil([&] { return edit->findChild<QComboBox*>("RoleField") && edit->findChild<QFrame*>("StoreMultiSelect"); }));
  auto* roleField = edit->findChild<QComboBox*>("RoleField");
  // -1 is no selection: an empty role must not turn into the first role of the list, or a save
  // would assign it unseen.
  EXPECT_EQ(roleField->currentIndex(), -1);
  click(edit->fullSaveButton());
  ASSERT_NE(visibleLabel(edit, "RoleFieldMessage"), nullptr);
  EXPECT_EQ(visibleLabel(edit, "RoleFieldMessage")->text(), QStringLiteral("Selecciona un rol"));
  EXPECT_TRUE(server.callsTo(kUserService + "UpdateUser").empty());
  // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
  // signal is emitted by hand so the form reacts as it would to a real pick; index 1 is r2.
  roleField->setCurrentIndex(1);
  Q_EMIT roleField->activated(1);
  auto stores = edit->findChildren<QCheckBox*>(QStringLiteral("StoreChoice"));
  ASSERT_EQ(stores.size(), 2);
  // Tab from the role reaches the first store: the list that holds the stores is no Tab
  // stop of its own.
  QApplication::setActiveWindow(edit->window());
  // Keyboard focus needs an active window, and offscreen nobody activates one, hence the call
  // above. The focus starts on the role field so that a single Tab shows what comes next.
  roleField->setFocus(Qt::TabFocusReason);
  QTest::keyClick(roleField, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), stores[0]);
  // Ticks s2. The store "gone" has no box, since the two boxes are for s1 and s2, so nothing on
  // the form shows that it is still chosen.
  click(stores[1]);
  // The user came in active, so one click turns the switch off and the request must say inactive.
  click(find<QCheckBox>(edit, "ActiveSwitch"));
  click(edit->saveButton());
  ASSERT_TRUE(waitUntil([&] { return closed.has_value(); }));
  const auto update = server.callsTo(kUserService + "UpdateUser").back().request<user::UpdateUserRequest>();
  EXPECT_EQ(update.role_id(), "r2");
  EXPECT_FALSE(update.active());
  ASSERT_EQ(update.store_ids_size(), 2);
  // The earlier choice comes first and the new one after it: {"gone"} with s2 ticked is sent as
  // "gone", "s2".
  EXPECT_EQ(update.store_ids(0), "gone");
  EXPECT_EQ(update.store_ids(1), "s2");

  // A new user while the roles cannot be listed: refused, whatever else is typed.
  server.fail(kUserService + "ListRoles", grpc::StatusCode::UNAVAILABLE, "down");
  // The list is shared through the scope and still holds the roles read for the first form.
  // Without a reload the new form would show those and never meet the scripted failure.
  scope.read(roleListProvider)->reload();
  auto* fresh = new UserFormPage(scope, std::nullopt, [](bool) {});
  windows.host(fresh, 520, 700);
  // The error label takes the place of the role field, so its appearance tells that the failed
  // reload has reached the form.
  ASSERT_TRUE(waitUntil([&] { return fresh->findChild<QLabel*>("RolesError") != nullptr; }));
  EXPECT_EQ(fresh->findChild<QLabel*>("RolesError")->text(),
            QStringLiteral("Error cargando roles: No se pudo conectar con el servidor."));
  QTest::keyClicks(find<QLineEdit>(fresh, "NameField"), " Luis ");
  QTest::keyClicks(find<QLineEdit>(fresh, "EmailField"), "luis@x.cl");
  QTest::keyClicks(find<QLineEdit>(fresh, "PasswordField"), " clave ");
  QTest::keyClicks(find<QLineEdit>(fresh, "ConfirmationField"), " clave ");
  click(fresh->fullSaveButton());
  EXPECT_NE(visibleLabel(fresh, "RoleFieldMessage"), nullptr);
  EXPECT_TRUE(server.callsTo(kUserService + "CreateUser").empty());
}

// Roles that arrive after the first click in the form are part of its starting point:
// leaving it asks only once the user changed something.
TEST_F(UsersPagesTest, WhatLoadsAfterTheFirstClickIsNoChangeOfTheUsers) {
  // The form must open without roles and receive them later, so the failure is scripted and the
  // list reloaded before the form exists.
  server.fail(kUserService + "ListRoles", grpc::StatusCode::UNAVAILABLE, "down");
  scope.read(roleListProvider)->reload();
  auto* form = new UserFormPage(scope, std::nullopt, [](bool) {});
  watchPageForDiscard(form);
  windows.host(form, 520, 700);
  ASSERT_TRUE(waitUntil([&] { return form->findChild<QLabel*>("RolesError") && form->findChild<QFrame*>("StoreMultiSelect"); }));
  auto* name = find<QLineEdit>(form, "NameField");
  // A click without typing: from here on the form counts as touched, while its role field has yet
  // to appear.
  QTest::mouseClick(name, Qt::LeftButton);
  user::ListRolesResponse roles;
  auto* r = roles.add_roles();
  r->set_id("r1");
  r->set_name("Caja");
  r->set_active(true);
  server.reply(kUserService + "ListRoles", roles);
  scope.read(roleListProvider)->reload();
  // The role field replaces the error label, so the form gains an input that the user did nothing
  // to bring about.
  ASSERT_TRUE(waitUntil([&] { return form->findChild<QComboBox*>("RoleField") != nullptr; }));
  flushEvents();
  EXPECT_FALSE(pageHasUnsavedChanges(form)) << "the roles that arrived count as the user's change";
  // The counterpart of the check above: a watcher that never reported a change would pass that one
  // and fail here.
  QTest::keyClicks(name, "Luis");
  EXPECT_TRUE(pageHasUnsavedChanges(form));
}

// Every refusal, the same one again too, puts the keyboard where the form is mended,
// never on the save button pressed: the first field in error of "Nuevo usuario" in the
// order shown (the role's choice among them), and "Nuevo rol"'s first module switch when
// no module is on.
TEST_F(UsersPagesTest, EachRefusalPutsTheKeyboardWhereItIsMendedEveryTime) {
  // Each round puts the focus back on the save button and presses Space. The second round repeats
  // a refusal whose message is already showing, so code that moves the focus only when the error
  // changes would leave it on the button and fail.
  const auto refusedTo = [](QPushButton* save, const char* field) {
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      save->setFocus(Qt::TabFocusReason);
      QTest::keyClick(save, Qt::Key_Space);
      flushEvents();
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr);
      EXPECT_EQ(focused->objectName().toStdString(), field);
    }
  };
  auto* user = new UserFormPage(scope, std::nullopt, [](bool) {});
  windows.host(user, 520, 700);
  ASSERT_TRUE(waitUntil([&] { return user->findChild<QComboBox*>("RoleField") != nullptr; }));
  QApplication::setActiveWindow(user->window());
  // The form is mended one field at a time, and each refusal must land on the next one: name,
  // e-mail, role, password. The calls use both save buttons along the way.
  refusedTo(user->fullSaveButton(), "NameField");
  QTest::keyClicks(find<QLineEdit>(user, "NameField"), "Luis");
  refusedTo(user->saveButton(), "EmailField");
  QTest::keyClicks(find<QLineEdit>(user, "EmailField"), "luis@x.cl");
  refusedTo(user->fullSaveButton(), "RoleField");
  auto* role = user->findChild<QComboBox*>("RoleField");
  // As a user's pick would do, the index is set and activated is emitted, since setting the index
  // alone does not emit it.
  role->setCurrentIndex(0);
  Q_EMIT role->activated(0);
  refusedTo(user->fullSaveButton(), "PasswordField");
  EXPECT_TRUE(server.callsTo(kUserService + "CreateUser").empty());

  std::optional<bool> closed;
  auto* form = openRoleForm(std::nullopt, &closed);
  QApplication::setActiveWindow(form->window());
  // The name is asked for before the modules: with both missing, the focus goes to the name field,
  // and only once that is filled does it go to a switch.
  refusedTo(form->fullSaveButton(), "RoleNameField");
  QTest::keyClicks(find<QLineEdit>(form, "RoleNameField"), "Ventas");
  refusedTo(form->fullSaveButton(), "ModuleSwitch");
  EXPECT_TRUE(server.callsTo(kUserService + "CreateRole").empty());
}

TEST_F(UsersPagesTest, TheUsersListSearchesAndRefreshesAfterTheForm) {
  auto* page = new UsersPage(scope, *router);
  windows.host(page, 1024, 700);
  // The cards appear when the answer has been read, so the count line and the badges are looked at
  // only after this.
  ASSERT_TRUE(waitUntil([&] { return page->findChildren<EntityCard*>(QStringLiteral("EntityCard")).size() == 2; }));
  EXPECT_EQ(page->list()->countLine()->text(), "2 usuarios");
  const auto badges = page->findChildren<EntityCard*>(QStringLiteral("EntityCard"));
  // The cards keep the server's order, so index 1 is the user without a name, whose badge has no
  // initial to show.
  EXPECT_EQ(badges[1]->badge()->text(), "?");
  EXPECT_NE(badges[1]->findChild<QLabel*>("InactivePill"), nullptr);
  // The search ignores case and looks at the role's name too: "caja" appears in neither Ana's name
  // nor her e-mail, but her role is "Caja". The other user has no role, which leaves 1 of 2.
  QTest::keyClicks(page->list()->searchField(), "caja");
  flushEvents();
  EXPECT_EQ(page->list()->countLine()->text(), "1 de 2 usuarios");
  // Counted before the form opens. The form is then dismissed without saving and one more call is
  // still expected, so the list reloads whenever the form closes, whatever its outcome.
  const auto listed = server.callsTo(kUserService + "ListUsers").size();
  page->openUserForm();
  flushEvents();
  ASSERT_EQ(overlaysNamed("UserFormDialog").size(), 1);
  overlaysNamed("UserFormDialog").first()->dismiss();
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kUserService + "ListUsers").size() == listed + 1; }));
}

TEST_F(UsersPagesTest, TheAccountSheetShowsTheStoreOnlyWhenEnrolledAndSwitchingOnlyWhenItCan) {
  auto* host = windows.host(nullptr, 1024, 700);
  // Opens the sheet twice in a row and hands back the content of the single one expected. The
  // caller checks for null, which is returned when none opened.
  const auto openSheet = [&]() -> QWidget* {
    // What it answers is not what this test reads.
    (void)UserPreferencesSheet::show(scope, host);
    (void)UserPreferencesSheet::show(scope, host);  // a second call while open does nothing
    flushEvents();
    const auto sheets = overlaysNamed("UserPreferencesSheet");
    EXPECT_EQ(sheets.size(), 1);
    return sheets.isEmpty() ? nullptr : sheets.first()->content();
  };
  // Running the events afterwards matters: the next openSheet expects exactly one sheet, so the
  // old one has to be gone by then.
  const auto closeSheet = [&] {
    for (auto* o : overlaysNamed("UserPreferencesSheet")) o->dismiss();
    flushEvents();
  };

  // Signed in on a terminal that is not enrolled: the account's name shows, but there is no store
  // to speak of and its label is not built.
  QWidget* sheet = openSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(find<QLabel>(sheet, "AccountName")->text(), "Marta Díaz");
  EXPECT_EQ(sheet->findChild<QLabel*>("StoreName"), nullptr);
  closeSheet();

  // Enrolled in s1 while the organisation has a single store, so there is nowhere to switch to and
  // the change button must be hidden.
  enrolTerminal("d-1", "s1");
  replyStores({{"s1", "Almacén Centro", ""}});
  sheet = openSheet();
  // The button alone would not prove much, since it could be hidden before the stores arrive, so
  // the wait also asks for the call.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kStores).size() >= 1 && !find(sheet, "ChangeStoreButton")->isVisibleTo(sheet); }));
  EXPECT_EQ(find<QLabel>(sheet, "StoreName")->text(), "Almacén Centro");
  closeSheet();

  replyStores({{"s1", "Almacén Centro", ""}, {"s2", "Bodega Sur", ""}});
  // The row belongs to the store and device enrolled above and is given an opening time but no
  // closing one, which makes it an open shift. Together with a second store this shows the button,
  // disabled, with its reason.
  execOn({"local_shifts"}, "INSERT INTO local_shifts (id, store_id, device_id, cashier_id, opened_at, open_synced_at) "
                           "VALUES ('open', 's1', 'd-1', 'c', 10, 11)");
  sheet = openSheet();
  ASSERT_TRUE(waitUntil([&] { return visibleLabel(sheet, "StoreSwitchBlocker") != nullptr; }));
  EXPECT_TRUE(find(sheet, "ChangeStoreButton")->isVisibleTo(sheet));
  EXPECT_FALSE(find(sheet, "ChangeStoreButton")->isEnabled());
  EXPECT_EQ(visibleLabel(sheet, "StoreSwitchBlocker")->text(),
            QStringLiteral("La caja está abierta. Ciérrala antes de cambiar de sucursal."));

  // Signing out asks first; "Cancelar" keeps everything.
  click(find(sheet, "SignOutButton"));
  // The question must be open before it can be answered. Finishing it with false is what
  // "Cancelar" amounts to: the session and the sheet underneath both stay.
  ASSERT_EQ(overlaysNamed("SignOutConfirm").size(), 1);
  overlaysNamed("SignOutConfirm").first()->finishWith(false);
  flushEvents();
  EXPECT_TRUE(scope.read(sessionProvider)->session().has_value());
  EXPECT_EQ(overlaysNamed("UserPreferencesSheet").size(), 1);
  // Over a page holding typed changes, the question says they go with the session.
  const auto signOutText = [&] {
    // Asks to sign out, joins the text of all the labels in the question and then declines, so the
    // session and the sheet are ready for the next round.
    click(find(sheet, "SignOutButton"));
    QString text;
    for (ModalOverlay* o : overlaysNamed("SignOutConfirm"))
      for (QLabel* label : o->findChildren<QLabel*>()) text += label->text();
    for (ModalOverlay* o : overlaysNamed("SignOutConfirm")) o->finishWith(false);
    flushEvents();
    return text;
  };
  // Taken before a page with typed changes exists, so the same words found further down can be put
  // down to that page.
  EXPECT_FALSE(signOutText().contains(QStringLiteral("cambios sin guardar")));
  // The form is a child of the window the sheet was opened over, which puts it beneath the sheet
  // as a page would be.
  auto* form = new QWidget(host);
  auto* column = new QVBoxLayout(form);
  auto* typed = new QLineEdit(form);
  column->addWidget(typed);
  column->addWidget(new QLineEdit(form));
  watchPageForDiscard(form);
  form->show();
  flushEvents();
  // The watcher takes its starting point at the first click in the form, so the click comes before
  // the typing; "Harina" then differs from what was there.
  QTest::mouseClick(typed, Qt::LeftButton);
  QTest::keyClicks(typed, QStringLiteral("Harina"));
  ASSERT_TRUE(pageHasUnsavedChanges(form));
  EXPECT_TRUE(signOutText().contains(QStringLiteral("cambios sin guardar"))) << "the sign-out drops typed work unnamed";
  // This time the question is answered with its own button. The sheet must close and the session
  // must be gone.
  click(find(sheet, "SignOutButton"));
  click(overlaysNamed("SignOutConfirm").first()->content()->findChild<QPushButton*>("SignOutConfirmButton"));
  ASSERT_TRUE(waitUntil([&] { return overlaysNamed("UserPreferencesSheet").isEmpty(); }));
  EXPECT_FALSE(scope.read(sessionProvider)->session().has_value());
}

TEST_F(UsersPagesTest, ThePasswordDialogSendsACodeCountsDownAndChanges) {
  // The answer carries two times in seconds: 600 until the code expires and 60 until another may
  // be asked for. The dialog shows the first in minutes and counts the second down.
  user::RequestPasswordOtpResponse otp;
  otp.set_masked_email("m***@almacen.cl");
  otp.set_expires_in_seconds(600);
  otp.set_resend_in_seconds(60);
  server.reply(kUserService + "RequestPasswordOtp", otp);
  // The dialog is given the fake clock, so its countdown moves only when the test advances it and
  // no real minute passes.
  auto* dialog = new ChangePasswordDialog(scope.read(userRepositoryProvider), clock);
  std::optional<bool> finished;
  dialog->onFinished = [&finished](bool changed) { finished = changed; };
  windows.host(dialog, 420, 600);
  // The first phase: the code field exists but is hidden, and the main button offers to send a
  // code.
  EXPECT_FALSE(dialog->codeSent());
  EXPECT_EQ(dialog->primaryButton()->text(), "Enviar código");
  EXPECT_FALSE(dialog->codeField()->isVisibleTo(dialog));

  click(dialog->primaryButton());
  // Having a code is not enough: the dialog must also have stopped being busy before its buttons
  // are read or pressed.
  ASSERT_TRUE(waitUntil([&] { return dialog->codeSent() && !dialog->isBusy(); }));
  // 600 seconds are shown as 600 / 60 = 10 minutes.
  EXPECT_EQ(dialog->introLabel()->text(), "Enviamos un código a m***@almacen.cl. Vence en 10 minutos.");
  EXPECT_EQ(dialog->resendButton()->text(), "Reenviar código en 60s");
  EXPECT_FALSE(dialog->resendButton()->isEnabled());
  // The clock counts in milliseconds: after 59,000 of them 60 - 59 = 1 second is left, and the
  // next 1,000 bring it to zero, when the number leaves the text and the button is enabled.
  clock->advance(59000);
  EXPECT_EQ(dialog->resendButton()->text(), "Reenviar código en 1s");
  clock->advance(1000);
  EXPECT_EQ(dialog->resendButton()->text(), "Reenviar código");
  EXPECT_TRUE(dialog->resendButton()->isEnabled());
  // The countdown ends its own timer at zero; one left running would keep ticking for as long as
  // the dialog is open.
  EXPECT_EQ(clock->pendingTimers(), 0);

  // A resend with no wait enables the button at once.
  otp.set_resend_in_seconds(0);
  server.reply(kUserService + "RequestPasswordOtp", otp);
  click(dialog->resendButton());
  // codeSent is already true from the first code, so the second one is recognised by the number of
  // calls: the first send and this resend.
  ASSERT_TRUE(waitUntil([&] { return server.callsTo(kUserService + "RequestPasswordOtp").size() == 2 && !dialog->isBusy(); }));
  EXPECT_TRUE(dialog->resendButton()->isEnabled());

  // The code takes six digits only; the form checks before anything is sent.
  QTest::keyClicks(dialog->codeField(), "12a34567");
  // Of "12a34567" the letter is dropped and the last digit, the seventh, no longer fits, which
  // leaves 123456.
  EXPECT_EQ(dialog->codeField()->text(), "123456");
  dialog->codeField()->setText("12345");
  // Three faults at once: five digits in the code, seven characters in the password and a
  // repetition that differs in its last digit. All three messages must show together, not just the
  // first.
  QTest::keyClicks(dialog->passwordField(), "1234567");
  QTest::keyClicks(dialog->repeatField(), "1234568");
  click(dialog->primaryButton());
  EXPECT_EQ(find<QLabel>(dialog, "OtpCodeFieldMessage")->text(), "Escribe los 6 dígitos del código");
  EXPECT_EQ(find<QLabel>(dialog, "NewPasswordFieldMessage")->text(), "Usa al menos 8 caracteres");
  EXPECT_EQ(find<QLabel>(dialog, "RepeatPasswordFieldMessage")->text(), "Las contraseñas no coinciden");
  EXPECT_TRUE(server.callsTo(kUserService + "ChangePasswordWithOtp").empty());

  // A rejected code keeps the dialog and what was typed, with the server's words.
  dialog->codeField()->setText("123456");
  // Eleven characters with a space inside, which is above the minimum of eight; the space has to
  // reach the server as typed.
  dialog->passwordField()->setText("nueva clave");
  dialog->repeatField()->setText("nueva clave");
  server.fail(kUserService + "ChangePasswordWithOtp", grpc::StatusCode::INVALID_ARGUMENT, "Código incorrecto");
  // Return in the last field submits the form just as the main button does.
  QTest::keyClick(dialog->repeatField(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return dialog->errorLabel()->isVisibleTo(dialog); }));
  EXPECT_EQ(dialog->errorLabel()->text(), "Código incorrecto");
  EXPECT_EQ(dialog->passwordField()->text(), "nueva clave");
  // onFinished has not run: a rejection leaves the dialog open, so the user can correct the code
  // and send again.
  EXPECT_FALSE(finished.has_value());

  server.reply(kUserService + "ChangePasswordWithOtp", user::ChangePasswordWithOtpResponse{});
  // Sent again without typing anything, so the values in the request below are those kept through
  // the rejection.
  click(dialog->primaryButton());
  ASSERT_TRUE(waitUntil([&] { return finished.has_value(); }));
  EXPECT_TRUE(*finished);
  const auto sent = server.callsTo(kUserService + "ChangePasswordWithOtp").back().request<user::ChangePasswordWithOtpRequest>();
  EXPECT_EQ(sent.otp_code(), "123456");
  EXPECT_EQ(sent.new_password(), "nueva clave");
}

// Pictures of the lists, the forms, the sheet and the dialog, for a look by eye.
// "/users/:id" and "/users/roles/:id" open their forms: with the record the navigation
// carries (no call), or the one of the server's list with that id; an id nobody has
// says so and goes back; a list that cannot be read says why and reads again on
// "Reintentar".
TEST_F(UsersPagesTest, UserAndRoleAddressesOpenTheirForms) {
  // The fixture's unique_ptr owns the router. The shared pointer handed to the scope therefore has
  // a deleter that does nothing; the default one would delete the router a second time.
  scope.overrideValue(routerProvider, std::shared_ptr<AppRouter>(router.get(), [](AppRouter*) {}));
  PageRegistry pages;
  registerUsersFeature(scope, pages);
  // Pushes the address so that the router has a history, then matches the same address by hand and
  // builds its page from the registry. A page that is not a RecordRoutePage is recorded as a
  // failure and comes back as null.
  auto open = [&](const QString& location, const QVariant& extra = {}) {
    router->push(location, extra);
    const auto match = matchLocation(appRoutes(), location, extra);
    EXPECT_TRUE(match);
    auto* page = qobject_cast<RecordRoutePage*>(pages.buildPage(scope, *match));
    EXPECT_NE(page, nullptr) << location.toStdString();
    if (page) windows.host(page, 900, 700);
    return page;
  };
  // The contents of all the line edits: finding a record's name among them shows that the form was
  // filled from that record.
  auto textsOf = [](QWidget* w) {
    QStringList texts;
    for (auto* e : w->findChildren<QLineEdit*>()) texts << e->text();
    return texts;
  };

  auto* ana = open("/users/u1");
  ASSERT_NE(ana, nullptr);
  // With nothing carried, the page has to find the user in the server's list, so its form is
  // absent until the answer arrives.
  ASSERT_TRUE(waitUntil([&] { return ana->record() != nullptr; }));
  ASSERT_NE(dynamic_cast<UserFormPage*>(ana->record()), nullptr);
  EXPECT_TRUE(textsOf(ana->record()).contains("Ana Pérez"));

  // The form reads the users' list too, in a call of its own: it lands before the count.
  ASSERT_TRUE(waitUntil([&] { return scope.read(userListProvider)->state().hasValue(); }));
  const auto listCalls = server.callsTo(kUserService + "ListUsers").size();
  UserEntity carried;
  carried.id = "u7";
  carried.name = "Rosa Vidal";
  carried.email = "rosa@almacen.cl";
  // The server's list has no u7, so the name in the form can have come only from the record
  // carried by the navigation.
  auto* rosa = open("/users/u7", QVariant::fromValue(carried));
  ASSERT_TRUE(waitUntil([&] { return rosa->record() != nullptr; }));
  EXPECT_TRUE(textsOf(rosa->record()).contains("Rosa Vidal"));
  EXPECT_EQ(server.callsTo(kUserService + "ListUsers").size(), listCalls) << "the carried user needs no call";

  // go replaces the history, so "/users" lies directly below the address pushed next and is where
  // "Volver" must lead.
  router->go("/users");
  auto* nobody = open("/users/u404");
  ASSERT_TRUE(waitUntil([&] { return nobody->message() != nullptr; }));
  EXPECT_EQ(nobody->message()->text(), "Usuario no encontrado.");
  EXPECT_EQ(nobody->button()->text(), "Volver");
  QTest::mouseClick(nobody->button(), Qt::LeftButton);
  EXPECT_EQ(router->location(), "/users");

  server.fail(kUserService + "ListRoles", grpc::StatusCode::UNAVAILABLE, "");
  auto* manager = open("/users/roles/r2");
  ASSERT_TRUE(waitUntil([&] { return manager->button() != nullptr; }));
  // Only the start is fixed; the reason for the failure follows it.
  EXPECT_TRUE(manager->message()->text().startsWith("No se pudo cargar el rol. ")) << manager->message()->text().toStdString();
  EXPECT_EQ(manager->button()->text(), "Reintentar");
  user::ListRolesResponse roles;
  auto* r = roles.add_roles();
  r->set_id("r2");
  r->set_name("Gerente");
  r->set_active(true);
  server.reply(kUserService + "ListRoles", roles);
  // The working answer is scripted before the click, because the button reads the list again at
  // once and the form opens from what that read returns.
  QTest::mouseClick(manager->button(), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return manager->record() != nullptr; }));
  ASSERT_NE(dynamic_cast<RoleFormPage*>(manager->record()), nullptr);
  EXPECT_TRUE(textsOf(manager->record()).contains("Gerente"));

  // Each form shown as a page has its way out: "×" goes back to the page below, or to its
  // list when the address was opened alone.
  router->go("/users");
  // open pushes the address on top of "/users", so there is a page below for the close button to
  // return to.
  auto* again = open("/users/u1");
  ASSERT_TRUE(waitUntil([&] { return again->record() != nullptr; }));
  click(find<QToolButton>(again->record(), "FormCloseButton"));
  EXPECT_EQ(router->location(), "/users");
  router->go("/users/roles/r2");
  auto* alone = open("/users/roles/r2");
  ASSERT_TRUE(waitUntil([&] { return alone->record() != nullptr; }));
  router->go("/users/roles/r2");  // nothing below it
  // What counts is the router's history when the button is clicked, not when the page was built.
  // With nothing to pop, the form falls back to the list of roles.
  ASSERT_FALSE(router->canPop());
  click(find<QToolButton>(alone->record(), "FormCloseButton"));
  EXPECT_EQ(router->location(), "/users/roles");
}

TEST_F(UsersPagesTest, Screenshots) {
  // The pictures go under the folder named by the environment variable, or the system's temporary
  // folder when it is not set. mkpath creates what is missing and accepts a folder that exists.
  const QString folder = qEnvironmentVariable("MORVIA_TEST_TMP", QDir::tempPath()) + QStringLiteral("/users-screens");
  QDir().mkpath(folder);
  enrolTerminal("d-1", "s1");
  user::RequestPasswordOtpResponse otp;
  otp.set_masked_email("m***@almacen.cl");
  otp.set_expires_in_seconds(600);
  otp.set_resend_in_seconds(60);
  server.reply(kUserService + "RequestPasswordOtp", otp);
  // Two themes by two sizes with five pictures each make 20 files, such as
  // users-1024x700-light.png. They are not compared with anything: the checks fail only when a
  // file cannot be written.
  for (const bool dark : {false, true}) {
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      const QString suffix = QStringLiteral("-%1x%2-%3.png").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
      auto* users = new UsersPage(scope, *router);
      QWidget* window = windows.host(users, size.width(), size.height());
      waitUntil([&] { return users->findChildren<EntityCard*>(QStringLiteral("EntityCard")).size() == 2; });
      flushEvents();
      EXPECT_TRUE(window->grab().save(folder + "/users" + suffix));
      // Opened with a record, so the picture shows a filled form with a store ticked. The store
      // list arrives by a call of its own and is waited for.
      users->openUserForm(UserEntity{"u1", "Ana Pérez", "ana@almacen.cl", "r1", "Caja", true, {"s1"}});
      waitUntil([&] { return !ModalOverlay::openOverlays().isEmpty() &&
                             ModalOverlay::openOverlays().first()->findChild<QFrame*>("StoreMultiSelect"); });
      flushEvents();
      EXPECT_TRUE(grabWithOverlays(window).save(folder + "/user-form" + suffix));
      // Each overlay is dismissed after its picture, so the next one starts over a bare page and
      // the first open overlay is again the one just opened.
      for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
      flushEvents();

      auto* roles = new RolesPage(scope, *router);
      window = windows.host(roles, size.width(), size.height());
      flushEvents();
      // A module together with one of its pages, "sales" and "sales.customers", beside a plain
      // "pos", so the picture shows both kinds of card.
      roles->openRoleForm(RoleEntity{"r1", "Caja", "Vende y cobra", true, {{"pos", "view"}, {"sales", "view"}, {"sales.customers", "view"}}});
      flushEvents();
      EXPECT_TRUE(grabWithOverlays(window).save(folder + "/role-form" + suffix));
      for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
      flushEvents();

      // What it answers is not what this test reads.
      (void)UserPreferencesSheet::show(scope, window);
      waitUntil([&] { return server.callsTo(kStores).size() > 0; });
      flushEvents();
      EXPECT_TRUE(grabWithOverlays(window).save(folder + "/account" + suffix));
      // The password dialog is reached the way a user does, through the sheet's own button, and
      // opens while the sheet is still there.
      auto* sheet = overlaysNamed("UserPreferencesSheet").first();
      click(sheet->content()->findChild<QPushButton*>("ChangePasswordButton"));
      auto* passwordDialog = overlaysNamed("ChangePasswordOverlay").first();
      click(passwordDialog->content()->findChild<QPushButton*>("PrimaryButton"));
      // The picture is meant to show the second phase, with the code field and the countdown, so
      // the code has to be sent first.
      waitUntil([&] { return static_cast<ChangePasswordDialog*>(passwordDialog->content())->codeSent(); });
      flushEvents();
      EXPECT_TRUE(grabWithOverlays(window).save(folder + "/password" + suffix));
      for (auto* o : ModalOverlay::openOverlays()) o->dismiss();
      flushEvents();
      // Removes this round's windows, so the next size or theme starts without the earlier pages.
      windows.clear();
    }
  }
}

}  // namespace
}  // namespace morvia::test
