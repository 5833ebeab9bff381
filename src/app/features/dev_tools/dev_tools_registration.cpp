/*
 * Connects the developer tools to the rest of the app by giving the scope a prompt that opens the
 * password dialog, and the page registry a builder for each "/dev" page. The widgets are created
 * inside the lambdas, which read what they need from the scope handed to them. The builders pass
 * on the router by reference, so it has to outlive the pages.
 */
#include "features/dev_tools/dev_tools_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/app_footer.h"
#include "features/dev_tools/presentation/pages/app_logs_page.h"
#include "features/dev_tools/presentation/pages/db_local_tools_page.h"
#include "features/dev_tools/presentation/pages/db_table_view_page.h"
#include "features/dev_tools/presentation/pages/dev_tools_home_page.h"
#include "features/dev_tools/presentation/pages/updater_status_page.h"
#include "features/dev_tools/presentation/providers/dev_tools_providers.h"
#include "features/dev_tools/presentation/widgets/dev_tools_password_dialog.h"
#include "features/home/presentation/providers/dev_tools_unlocked_provider.h"

namespace morvia {

void registerDevToolsFeature(Scope& scope, PageRegistry& pages) {
  // Both reads happen when the factory runs, not at each opening of the dialog. The inner lambda
  // keeps copies of what they returned, so the prompt no longer needs the scope.
  scope.overrideFactory(devToolsPasswordPromptProvider, Provider<DevToolsPasswordPrompt>::Factory([](Scope& s) {
                          auto datasource = s.read(devToolsDatasourceProvider);
                          auto unlocked = s.read(devToolsUnlockedProvider);
                          // The footer does not wait: the dialog's completion carries no outcome.
                          return std::make_shared<DevToolsPasswordPrompt>(
                              DevToolsPasswordPrompt{[datasource, unlocked](QWidget* context) {
                                static_cast<void>(showDevToolsPasswordDialog(datasource, unlocked, context));
                              }});
                        }));
  pages.add(QStringLiteral("DevToolsHomePage"),
            [](Scope& s, const RouteMatch&) { return new DevToolsHomePage(*s.read(routerProvider)); });
  pages.add(QStringLiteral("DbLocalToolsPage"),
            [](Scope& s, const RouteMatch&) { return new DbLocalToolsPage(s, *s.read(routerProvider)); });
  // The table to show travels as the route's extra value: DbLocalToolsPage::render pushes the
  // card's table name along with "/dev/db/table".
  pages.add(QStringLiteral("DbTableViewPage"), [](Scope& s, const RouteMatch& match) {
    return new DbTableViewPage(s, *s.read(routerProvider), match.extra.toString());
  });
  pages.add(QStringLiteral("AppLogsPage"),
            [](Scope& s, const RouteMatch&) { return new AppLogsPage(*s.read(routerProvider)); });
  pages.add(QStringLiteral("UpdaterStatusPage"),
            [](Scope& s, const RouteMatch&) { return new UpdaterStatusPage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
