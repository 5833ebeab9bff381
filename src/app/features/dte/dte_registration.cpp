/*
 * Registers the factory for "SiiCertificationPage", the name that the route in dteFeatureMap()
 * carries; each call builds a new page with the scope's router.
 */
#include "features/dte/dte_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/dte/presentation/pages/sii_certification_page.h"

namespace morvia {

void registerDteFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("SiiCertificationPage"),
            [](Scope& s, const RouteMatch&) { return new SiiCertificationPage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
