#include "features/users/users_registration.h"

#include "core/router/app_router.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/users/presentation/pages/role_pages.h"
#include "features/users/presentation/pages/user_pages.h"

namespace morvia {

namespace {

// A form shown as a page goes back when it closes.
std::function<void(bool)> popOnClose(Scope& s) {
  std::weak_ptr<AppRouter> router = s.read(routerProvider);
  return [router](bool) {
    if (auto r = router.lock(); r && r->canPop()) r->pop();
  };
}

}  // namespace

void registerUsersFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("UsersPage"), [](Scope& s, const RouteMatch&) { return new UsersPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("RolesPage"), [](Scope& s, const RouteMatch&) { return new RolesPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("UserFormPage"),
            [](Scope& s, const RouteMatch&) { return new UserFormPage(s, std::nullopt, popOnClose(s)); });
  pages.add(QStringLiteral("RoleFormPage"),
            [](Scope& s, const RouteMatch&) { return new RoleFormPage(s, std::nullopt, popOnClose(s)); });
}

}  // namespace morvia
