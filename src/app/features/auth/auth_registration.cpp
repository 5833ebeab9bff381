/*
 * Adds the builder of "LoginPage"; each page is made from the scope handed to the builder.
 */
#include "features/auth/auth_registration.h"

#include "core/router/view/page_registry.h"
#include "features/auth/presentation/pages/login_page.h"

namespace morvia {

void registerAuthFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("LoginPage"), [](Scope& scope, const RouteMatch&) { return new LoginPage(scope); });
}

}  // namespace morvia
