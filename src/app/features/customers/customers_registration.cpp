#include "features/customers/customers_registration.h"

#include "core/router/app_router.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/customers/presentation/pages/customer_form_page.h"
#include "features/customers/presentation/pages/customers_page.h"
#include "features/customers/presentation/providers/customer_providers.h"
#include "features/customers/presentation/widgets/customer_create_sheet.h"

namespace morvia {

void registerCustomersFeature(Scope& scope, PageRegistry& pages) {
  bindCustomerLookups(scope);
  bindCustomerCreateSheet(scope);
  pages.add(QStringLiteral("CustomersPage"),
            [](Scope& s, const RouteMatch&) { return new CustomersPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("CustomerFormPage"), [](Scope& s, const RouteMatch&) {
    const auto deps = CustomerFormDeps::from(s);
    auto* form = new CustomerFormPage(deps, deps.newNotifier(), std::nullopt, /*standalone=*/true);
    std::weak_ptr<AppRouter> router = s.read(routerProvider);
    // Saved or closed: back to where the form was opened from, else to the list.
    QObject::connect(form, &CustomerFormPage::closeRequested, form, [router] {
      auto r = router.lock();
      if (!r) return;
      if (r->canPop()) r->pop();
      else r->go(QStringLiteral("/sales/customers"));
    });
    return form;
  });
}

}  // namespace morvia
