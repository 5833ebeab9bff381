/*
 * Registers a builder that makes a new HomePage on each call, with the router read from the scope
 * it is given.
 */
#include "features/home/home_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/home/presentation/pages/home_page.h"

namespace morvia {

void registerHomeFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("HomePage"),
            [](Scope& s, const RouteMatch&) { return new HomePage(s, *s.read(routerProvider)); });
}

}  // namespace morvia
