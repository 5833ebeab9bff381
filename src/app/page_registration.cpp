/*
 * Fills the page registry with the factories of the app's own pages, keyed by page id, and sets
 * the frame drawn around them. The factories capture nothing: each works from the scope and route
 * match handed to it when a page is built. A page may therefore be wrapped twice, first by its own
 * factory with a title bar and then by the frame builder with the module's shell.
 */
#include "page_registration.h"

#include "core/permissions/module_catalog.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/app_shell/module_shell.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/cash/presentation/pages/cash_close_page.h"
#include "features/cash/presentation/pages/cash_history_page.h"
#include "features/cash/presentation/pages/cash_open_page.h"
#include "features/device/presentation/pages/device_setup_page.h"
#include "features/dte/presentation/pages/config_sii_page.h"
#include "features/dte/presentation/pages/sii_certification_page.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/notifications/presentation/pages/notification_groups_page.h"
#include "features/pos/presentation/pages/pos_entry_page.h"
#include "features/price_lists/presentation/pages/price_list_editor_page.h"
#include "features/price_lists/presentation/pages/price_lists_page.h"
#include "features/printing/presentation/pages/peripherals_page.h"
#include "features/promotions/presentation/pages/promotions_page.h"
#include "features/root/presentation/providers/router_provider.h"

#include <QtWidgets/QVBoxLayout>

namespace morvia {

void registerAuthPages(PageRegistry& registry) {
  registry.add(QStringLiteral("LoginPage"), [](Scope& scope, const RouteMatch&) { return new LoginPage(scope); });
  registry.add(QStringLiteral("DeviceSetupPage"), [](Scope& scope, const RouteMatch&) {
    // Held weakly so the page's callback does not keep the router alive; once the router is gone,
    // the call does nothing.
    std::weak_ptr<AppRouter> router = scope.read(routerProvider);
    return new DeviceSetupPage(scope, [router](const QString& location) {
      if (auto r = router.lock()) r->go(location);
    });
  });
}

namespace {

// A page that scrolls on its own, under a bar with its route's title: on narrow windows,
// where the module's menu column is hidden, the bar holds the button that opens it.
QWidget* underPageBar(Scope& scope, const RouteMatch& match, QWidget* page) {
  // Made without a parent, since the caller places the returned widget; adding the bar and the
  // page to its layout makes them its children, so they are deleted with it.
  auto* framed = new QWidget;
  auto* column = new QVBoxLayout(framed);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new AppShellPageBar(*scope.read(routerProvider), match.route->title, {}, framed));
  // Stretch 1 gives the page all the height the bar leaves.
  column->addWidget(page, 1);
  return framed;
}

// Back to where a cash screen was opened from (the selling screen when nothing is below).
std::function<void()> leaveCashPage(Scope& scope) {
  // The router is looked up again each time the callback runs, so a screen that closes after the
  // router has gone simply does nothing.
  std::weak_ptr<AppRouter> router = scope.read(routerProvider);
  return [router] {
    auto r = router.lock();
    if (!r) return;
    // Opened from another page, the screen returns there; opened by its address alone there is
    // nothing to pop, so it goes to "/pos".
    if (r->canPop()) r->pop();
    else r->go(QStringLiteral("/pos"));
  };
}

}  // namespace

// Each id added here has to match the page id its route declares.
void registerAppPages(PageRegistry& registry) {
  registerAuthPages(registry);
  registry.add(QStringLiteral("CashOpenPage"),
               [](Scope& s, const RouteMatch&) { return new CashOpenPage(s, leaveCashPage(s)); });
  registry.add(QStringLiteral("CashClosePage"),
               [](Scope& s, const RouteMatch&) { return new CashClosePage(s, leaveCashPage(s)); });
  registry.add(QStringLiteral("CashHistoryPage"),
               [](Scope& s, const RouteMatch&) { return new CashHistoryPage(s, leaveCashPage(s)); });
  // Unlike the cash screens, which get only a way out, this page is handed the router object
  // itself, so the provider must not give null here.
  registry.add(QStringLiteral("HomePage"),
               [](Scope& s, const RouteMatch&) { return new HomePage(s, *s.read(routerProvider)); });
  registry.add(QStringLiteral("PosEntryPage"),
               [](Scope& s, const RouteMatch&) { return new PosEntryPage(s, *s.read(routerProvider)); });
  registry.add(QStringLiteral("PriceListsPage"),
               [](Scope& s, const RouteMatch&) { return new PriceListsPage(s, *s.read(routerProvider)); });
  // Shares its class with the entry below, but has no id from the address to pass on.
  registry.add(QStringLiteral("PriceListEditorPage.new"),
               [](Scope& s, const RouteMatch&) { return new PriceListEditorPage(s, *s.read(routerProvider), QString()); });
  // For a route with an ":id" part, the text at that place in the address becomes the editor's id.
  registry.add(QStringLiteral("PriceListEditorPage"), [](Scope& s, const RouteMatch& m) {
    return new PriceListEditorPage(s, *s.read(routerProvider), m.param(QStringLiteral("id")));
  });
  registry.add(QStringLiteral("NotificationGroupsPage"),
               [](Scope& s, const RouteMatch&) { return new NotificationGroupsPage(s, *s.read(routerProvider)); });
  // Goes through underPageBar, so its title comes from the route and not from the page.
  registry.add(QStringLiteral("PeripheralsPage"),
               [](Scope& s, const RouteMatch& m) { return underPageBar(s, m, new PeripheralsPage(s)); });
  registry.add(QStringLiteral("PromotionsPage"),
               [](Scope& s, const RouteMatch&) { return new PromotionsPage(s, *s.read(routerProvider)); });
  registry.add(QStringLiteral("ConfigSiiPage"),
               [](Scope& s, const RouteMatch& m) { return underPageBar(s, m, new ConfigSiiPage(s)); });
  registry.add(QStringLiteral("SiiCertificationPage"),
               [](Scope& s, const RouteMatch&) { return new SiiCertificationPage(s); });
  // Receives the page already built and returns the widget to show: the page itself, or a shell
  // around it.
  registry.setFrameBuilder([](Scope& s, const RouteMatch& match, QWidget* page) -> QWidget* {
    // Routes that ask for no frame are shown bare, whatever their module.
    if (match.route->frame == RouteFrame::None) return page;
    // The lookup can come back empty for a key the catalog does not know; the page then shows
    // without a menu, and the sections below are never read from nothing.
    const auto module = moduleDefFor(match.route->moduleKey);
    if (!module) return page;
    // The settings pages use the same frame, titled "Configuración", with the settings
    // sections as its menu.
    auto* shell = new ModuleShell(s, *s.read(routerProvider), match.route->frameTitle, module->sections,
                                  match.matchedLocation, page);
    // A dynamic property, so code holding only a QWidget pointer can ask which module the shell
    // belongs to.
    shell->setProperty("moduleKey", match.route->moduleKey);
    return shell;
  });
}

}  // namespace morvia
