// The settings frame by permission: the tabs a user may open under their group
// headings, the exact selection of the current tab, and the single-tab frame without a
// menu whose page bar leads back home.
#include "administration_fixture.h"
#include "core/permissions/module_catalog.h"
#include "core/session/auth_session.h"
#include "core/session/session_provider.h"
#include "core/widgets/app_shell/app_shell.h"
#include "core/widgets/app_shell/app_shell_menu.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/busy_indicator.h"
#include "features/administration/presentation/pages/my_company_page.h"
#include "features/administration/presentation/pages/payment_kinds_settings_page.h"
#include "features/administration/presentation/pages/preferences_page.h"
#include "features/administration/presentation/pages/stores_page.h"
#include "features/administration/presentation/pages/terminals_page.h"
#include "features/dte/presentation/pages/config_sii_page.h"
#include "features/printing/presentation/pages/peripherals_page.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "proto/parameters.pb.h"
#include "proto/paymentkind.pb.h"
#include "proto/sii.pb.h"
#include "proto/stock.pb.h"
#include "screens/screen_capture.h"

#include <QtWidgets/QLabel>

#include <functional>
#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Each test signs in with a list of modules, builds the settings frame on that session and reads
// the side menu or the page bar back from it. The sign-in comes first because the allowed tabs
// follow from the session. A test that builds several frames clears the fixture's windows between
// them.
class SettingsShellTest : public AdministrationFixture {
 protected:
  // Saves a complete session over the one before, so a test can call this repeatedly and change
  // only the modules. An empty list means no restriction, not no access: the tests expect it to
  // show the full menu.
  void signInWith(const QStringList& modules) {
    AuthSession session;
    session.orgId = QStringLiteral("org-1");
    session.sessionToken = QStringLiteral("token-org-1");
    session.userId = QStringLiteral("user-1");
    session.name = QStringLiteral("Ana");
    session.modules = modules;
    scope.read(sessionProvider)->save(session);
    flushEvents();
  }
  // The route goes to the frame and the tab to the scaffold inside it, and nothing here ties the
  // two together, so the caller must pass a matching pair such as "/settings/stores" with
  // sucursales. The page body is an empty widget, so these frames need no prepared server answers
  // for their content.
  ModuleShell* shellAt(const QString& route, SettingsTab tab, int width) {
    auto* page = new SettingsModuleScaffold(*router, tab, new QWidget);
    auto* shell = new ModuleShell(scope, *router, QStringLiteral("Configuración"), moduleSections(QStringLiteral("settings")), route, page);
    host(shell, width, 800);
    flushEvents();
    return shell;
  }
  // Labels come out in menu order, so comparing the result with a list also catches a wrong order,
  // a duplicate or an extra entry.
  static QStringList entries(const AppShellMenu* menu) {
    QStringList out;
    for (const ShellMenuItem* item : menu->items()) out << item->label();
    return out;
  }
};

TEST_F(SettingsShellTest, TheMenuListsTheAllowedTabsUnderTheHeadingsOfTheirGroups) {
  struct Case {
    QStringList modules;
    QStringList entries;  // after "Inicio"
    // A heading is expected only while at least one tab of its group is allowed. With SII and
    // Periféricos alone, "GENERAL" must be gone.
    QStringList headings;
  };
  const QStringList all{"Compañía", "Preferencias del sistema", "Sucursales", "Terminales", "Notificaciones", "SII",
                        "Medios de pago", "Periféricos"};
  const QStringList allHeadings{"GENERAL", "DOCUMENTOS ELECTRÓNICOS", "PUNTO DE VENTA"};
  // "settings" alone opens all eight tabs, but once a "settings." section is listed, only the
  // listed sections show. The last case names two sections and gets two tabs; its "catalog" adds
  // nothing to this menu.
  const std::vector<Case> cases{
      {{}, all, allHeadings},                              // unrestricted
      {{"settings"}, all, allHeadings},                    // the module without any of its sections
      {{"settings", "settings.sii", "settings.peripherals"}, {"SII", "Periféricos"}, {"DOCUMENTOS ELECTRÓNICOS", "PUNTO DE VENTA"}},
      {{"settings", "settings.company", "settings.payment_kinds", "catalog"}, {"Compañía", "Medios de pago"},
       {"GENERAL", "PUNTO DE VENTA"}},
  };
  for (const Case& c : cases) {
    signInWith(c.modules);
    // The current tab stays Compañía even in the third case, whose modules do not grant it: the
    // entries must follow the modules and not the tab on display.
    ModuleShell* shell = shellAt(QStringLiteral("/settings"), SettingsTab::compania, 1440);
    AppShellMenu* menu = shell->shell()->sideMenu();
    // A frame can have no side menu, in which case this pointer is null, so the test must stop
    // here before reading from it.
    ASSERT_NE(menu, nullptr) << c.modules.join(',').toStdString();
    EXPECT_EQ(entries(menu), QStringList{"Inicio"} + c.entries) << c.modules.join(',').toStdString();
    EXPECT_EQ(menu->groupHeadings(), c.headings) << c.modules.join(',').toStdString();
    // The frame goes before the next case signs in, so each menu is built under one session only.
    // The shell and menu pointers are not to be used after this.
    windows.clear();
    flushEvents();
  }
}

TEST_F(SettingsShellTest, OnlyTheTabOfTheExactRouteIsSelected) {
  signInWith({});
  // "/settings" is also the beginning of "/settings/stores", so a menu that matched by prefix
  // would mark Compañía on the second route as well.
  for (const auto& [route, tab, label] :
       {std::tuple{QStringLiteral("/settings"), SettingsTab::compania, QStringLiteral("Compañía")},
        std::tuple{QStringLiteral("/settings/stores"), SettingsTab::sucursales, QStringLiteral("Sucursales")}}) {
    ModuleShell* shell = shellAt(route, tab, 1440);
    // Gathers every selected label instead of asking only the expected item, so a second selected
    // entry fails the comparison too.
    QStringList selected;
    for (const ShellMenuItem* item : shell->shell()->sideMenu()->items())
      if (item->isSelected()) selected << item->label();
    EXPECT_EQ(selected, QStringList{label}) << route.toStdString();
    windows.clear();
    flushEvents();
  }
}

TEST_F(SettingsShellTest, ASingleAllowedTabHasNoMenuAndItsPageBarLeadsHome) {
  signInWith({"settings", "settings.stores"});
  // This is the same width at which the other tests get a menu, so its absence here comes from the
  // single allowed tab and not from a narrow window.
  ModuleShell* shell = shellAt(QStringLiteral("/settings/stores"), SettingsTab::sucursales, 1440);
  EXPECT_FALSE(shell->shell()->hasMenu());
  EXPECT_EQ(shell->shell()->sideMenu(), nullptr);
  auto* bar = shell->findChild<AppShellPageBar*>();
  ASSERT_NE(bar, nullptr);
  // Without a menu there is no "Inicio" entry, which leaves the bar's leading button as the way
  // out. Only its kind is checked; it is not pressed.
  EXPECT_EQ(bar->leading(), AppShellPageBar::Leading::back);
  EXPECT_EQ(bar->titleLabel()->text(), QStringLiteral("Sucursales"));
}

}  // namespace
}  // namespace morvia::test

namespace morvia::test {
namespace {

// Used as a wait condition, so it looks at the whole widget tree afresh on each call. Visibility
// is taken relative to the root: a spinner that exists but is hidden inside the page does not hold
// up the wait.
bool showsNothingLoading(QWidget* root) {
  for (BusyIndicator* spinner : root->findChildren<BusyIndicator*>())
    if (spinner->isVisibleTo(root)) return false;
  // The locations line reports its loading as text and not with a spinner. The match is exact,
  // ellipsis character included, so it has to change together with the page's wording.
  for (QLabel* label : root->findChildren<QLabel*>())
    if (label->isVisibleTo(root) && label->text() == QStringLiteral("Ubicaciones…")) return false;
  return true;
}

// Every settings tab in the frame at both window sizes, light and dark: each page is
// titled by its tab and marked in the menu. The pictures go to the screenshot folder.
TEST_F(SettingsShellTest, EveryTabShowsInTheFrameTitledByItsTab) {
  // All answers are set up before the first page is built and serve every combination of tab, size
  // and theme below.
  serveOrganisation();
  parameters::GetParametersResponse stored;
  stored.set_default_lease_size(100);
  stored.set_blind_cash_count(true);
  stored.set_commitment_notify_days_before(3);
  server.reply("/parameters.ParametersService/GetParameters", stored);
  paymentkind::ListPaymentKindsResponse kinds;
  for (const auto& [code, label] : {std::pair{"cash", "Efectivo"}, std::pair{"card_debit", "Débito"},
                                    std::pair{"card_credit", "Crédito"}, std::pair{"transfer", "Transferencia"}}) {
    auto* item = kinds.add_payment_kinds();
    item->set_code(code);
    item->set_label(label);
  }
  server.reply("/paymentkind.PaymentKindService/ListPaymentKinds", kinds);
  // Only two of the four kinds are enabled, so the page has both enabled and disabled kinds to
  // show. These codes must match codes in the list above.
  paymentkind::ListOrgPaymentKindsResponse enabled;
  enabled.add_codes("cash");
  enabled.add_codes("transfer");
  server.reply("/paymentkind.PaymentKindService/ListOrgPaymentKinds", enabled);
  stock::ListLocationsResponse locations;
  locations.add_locations()->set_name("Bodega");
  locations.add_locations()->set_name("Vitrina");
  server.reply("/stock.StockService/ListLocations", locations);
  sii::ListTerminalLeasesResponse terminals;
  // The blocks run from 1 to 100, so the three terminals show one nearly used up (96 taken, 4
  // left), one barely used (12 taken) and one inactive.
  for (const auto& [name, store, active, consumed] :
       {std::tuple{"Caja 1", "Centro", true, 96}, std::tuple{"Caja 2", "Centro", true, 12},
        std::tuple{"Caja antigua", "Norte", false, 40}}) {
    auto* t = terminals.add_terminals();
    t->set_name(name);
    t->set_os("Debian GNU/Linux 12");
    // The store's name doubles as its id, which is enough to put the first two terminals in the
    // same store.
    t->set_store_id(store);
    t->set_store_name(store);
    t->set_active(active);
    t->set_created_at("2026-03-05T12:00:00Z");
    auto* b = t->add_blocks();
    b->set_dte_code(39);
    b->set_lease_start(1);
    b->set_lease_end(100);
    b->set_consumed_count(consumed);
    // Keeps the block consistent: with 96 taken from 1 onwards, the next is 97.
    b->set_next_folio(1 + consumed);
  }
  server.reply("/sii.SiiService/ListTerminalLeases", terminals);
  struct Tab {
    QString route;
    SettingsTab tab;
    // A factory and not a widget, because each frame takes a page of its own and the page has to
    // be built under the theme then in force.
    std::function<QWidget*()> page;
  };
  // The SII and peripherals pages are wrapped in the settings scaffold here; the others take the
  // router themselves and go into the frame as they are.
  const std::vector<Tab> tabs{
      {"/settings", SettingsTab::compania, [this] { return new MyCompanyPage(scope, *router); }},
      {"/settings/preferences", SettingsTab::preferencias, [this] { return new PreferencesPage(scope, *router); }},
      {"/settings/stores", SettingsTab::sucursales, [this] { return new StoresPage(scope, *router); }},
      {"/settings/terminals", SettingsTab::terminales, [this] { return new TerminalsPage(scope, *router); }},
      {"/settings/sii", SettingsTab::sii,
       [this] { return new SettingsModuleScaffold(*router, SettingsTab::sii, new ConfigSiiPage(scope)); }},
      {"/settings/payment-kinds", SettingsTab::mediosDePago,
       [this] { return new PaymentKindsSettingsPage(scope, *router); }},
      {"/settings/peripherals", SettingsTab::perifericos,
       [this] { return new SettingsModuleScaffold(*router, SettingsTab::perifericos, new PeripheralsPage(scope)); }},
  };
  signInWith({});
  for (const bool dark : {false, true}) {
    // Applied before the frames are built, so every widget in them starts out in this theme.
    applyAppTheme(dark ? AppTheme::dark() : AppTheme::light());
    for (const QSize size : {QSize(1024, 700), QSize(1440, 900)}) {
      for (const Tab& t : tabs) {
        auto* shell = new ModuleShell(scope, *router, QStringLiteral("Configuración"), moduleSections(QStringLiteral("settings")), t.route,
                                      t.page());
        host(shell, size.width(), size.height());
        // The picture shows the page as loaded: no spinner and no locations line still asking.
        ASSERT_TRUE(waitUntil([&] { return showsNothingLoading(shell); })) << t.route.toStdString();
        flushEvents();
        auto* bar = shell->findChild<AppShellPageBar*>();
        ASSERT_NE(bar, nullptr) << t.route.toStdString();
        EXPECT_EQ(bar->titleLabel()->text(), settingsTabLabel(t.tab));
        // The menu is checked only where the frame has one; otherwise the title alone shows that
        // the right tab is open.
        if (AppShellMenu* menu = shell->shell()->sideMenu()) {
          EXPECT_TRUE(menu->item(settingsTabLabel(t.tab))->isSelected()) << t.route.toStdString();
        }
        // Drops the leading slash and flattens the rest into a file name:
        // "/settings/payment-kinds" at the small size in light becomes
        // "settings-payment-kinds-1024x700-light.png".
        const QString name = t.route.mid(1).replace('/', '-');
        grabWithOverlays(shell->window())
            .save(screenshotFolder() + QStringLiteral("/%1-%2x%3-%4.png")
                                           .arg(name)
                                           .arg(size.width())
                                           .arg(size.height())
                                           .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
        windows.clear();
        flushEvents();
      }
    }
  }
  // The theme applies to the whole application and the loop ends on dark, so light is put back for
  // the tests that run afterwards.
  applyAppTheme(AppTheme::light());
}

}  // namespace
}  // namespace morvia::test
