#include "features/purchases/purchases_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/theme/app_theme.h"
#include "features/purchases/presentation/pages/purchase_form_page.h"
#include "features/purchases/presentation/pages/purchases_page.h"
#include "features/purchases/presentation/pages/supplier_form_page.h"
#include "features/purchases/presentation/pages/suppliers_page.h"
#include "features/purchases/presentation/providers/purchase_providers.h"

namespace morvia {

void registerPurchasesFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("PurchasesPage"),
            [](Scope& s, const RouteMatch&) { return new PurchasesPage(s, *s.read(routerProvider)); });
  // A new order as a page of its own: closing it returns to the orders.
  pages.add(QStringLiteral("PurchaseFormPage"), [](Scope& s, const RouteMatch&) {
    auto router = s.read(routerProvider);
    auto* form = new PurchaseFormPage(s, std::nullopt);
    QObject::connect(form, &PurchaseFormPage::closeRequested, form, [router] { router->go(QStringLiteral("/purchases")); });
    return form;
  });
  pages.add(QStringLiteral("SuppliersPage"),
            [](Scope& s, const RouteMatch&) { return new SuppliersPage(s, *s.read(routerProvider)); });
  // A new supplier as a page of its own: closing it returns to the register.
  pages.add(QStringLiteral("SupplierFormPage"), [](Scope& s, const RouteMatch&) {
    auto router = s.read(routerProvider);
    auto* form = new SupplierFormPage((*s.read(supplierFormNotifierProvider))(), std::nullopt);
    QObject::connect(form, &SupplierFormPage::closeRequested, form,
                     [router] { router->go(QStringLiteral("/purchases/suppliers")); });
    return form;
  });
}

}  // namespace morvia
