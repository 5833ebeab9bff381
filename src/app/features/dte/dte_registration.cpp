#include "features/dte/dte_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "features/dte/presentation/pages/config_sii_page.h"
#include "features/dte/presentation/pages/sii_certification_page.h"

namespace morvia {

void registerDteFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("ConfigSiiPage"), [](Scope& s, const RouteMatch& m) {
    auto* page = new ConfigSiiPage(s);
    return underPageBar(*s.read(routerProvider), m.route->title, page);
  });
  pages.add(QStringLiteral("SiiCertificationPage"),
            [](Scope& s, const RouteMatch&) { return new SiiCertificationPage(s); });
}

}  // namespace morvia
