#include "features/home/home_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/app_footer.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/home/presentation/widgets/shell_placeholders.h"

namespace morvia {

void registerHomeFeature(Scope& scope, PageRegistry& pages) {
  scope.overrideValue(devToolsPasswordPromptProvider,
                      std::make_shared<DevToolsPasswordPrompt>(
                          DevToolsPasswordPrompt{[](QWidget* context) { showDevToolsPasswordDialog(context); }}));
  pages.add(QStringLiteral("HomePage"),
            [](Scope& s, const RouteMatch&) { return new HomePage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
