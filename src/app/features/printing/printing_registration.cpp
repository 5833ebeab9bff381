#include "features/printing/printing_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "features/printing/presentation/pages/peripherals_page.h"

namespace morvia {

void registerPrintingFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("PeripheralsPage"), [](Scope& s, const RouteMatch& m) {
    auto* page = new PeripheralsPage(s);
    return underPageBar(*s.read(routerProvider), m.route->title, page);
  });
}

}  // namespace morvia
