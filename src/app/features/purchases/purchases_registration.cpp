#include "features/purchases/purchases_registration.h"

#include "core/router/app_router.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/theme/app_theme.h"
#include "core/widgets/discard_guard.h"
#include "features/purchases/presentation/pages/purchase_form_page.h"
#include "features/purchases/presentation/pages/purchases_page.h"
#include "features/purchases/presentation/pages/supplier_form_page.h"
#include "features/purchases/presentation/pages/supplier_route_page.h"
#include "features/purchases/presentation/pages/suppliers_page.h"
#include "features/purchases/presentation/providers/purchase_providers.h"

namespace morvia {

namespace {

// Closing a page of its own shows its list afresh, with what the page saved.
template <class Page>
Page* closesTo(Page* page, const std::shared_ptr<AppRouter>& router, const QString& list) {
  std::weak_ptr<AppRouter> weak = router;
  QObject::connect(page, &Page::closeRequested, page, [weak, list] {
    if (const auto r = weak.lock()) r->go(list);
  });
  return page;
}

}  // namespace

void registerPurchasesFeature(Scope&, PageRegistry& pages) {
  const QString orders = QStringLiteral("/purchases");
  const QString suppliers = QStringLiteral("/purchases/suppliers");
  pages.add(QStringLiteral("PurchasesPage"),
            [](Scope& s, const RouteMatch&) { return new PurchasesPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("PurchaseFormPage"), [orders](Scope& s, const RouteMatch&) {
    return closesTo(new PurchaseFormPage(s, std::nullopt), s.read(routerProvider), orders);
  });
  // An order by its address: the editor loads it by id, and a missing order shows the
  // editor's load error with "Reintentar" and nothing it could send.
  pages.add(QStringLiteral("PurchaseFormPage.edit"), [orders](Scope& s, const RouteMatch& match) {
    PurchaseSummaryEntity order;
    order.id = match.param(QStringLiteral("id"));
    return closesTo(new PurchaseFormPage(s, order), s.read(routerProvider), orders);
  });
  pages.add(QStringLiteral("SuppliersPage"),
            [](Scope& s, const RouteMatch&) { return new SuppliersPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("SupplierFormPage"), [suppliers](Scope& s, const RouteMatch&) {
    auto* form = new SupplierFormPage((*s.read(supplierFormNotifierProvider))(), std::nullopt);
    // What was typed is never left by Escape or × without asking.
    watchPageForDiscard(form);
    return closesTo(form, s.read(routerProvider), suppliers);
  });
  pages.add(QStringLiteral("SupplierFormPage.edit"), [suppliers](Scope& s, const RouteMatch& match) {
    return closesTo(new SupplierRoutePage(s, match.param(QStringLiteral("id"))), s.read(routerProvider), suppliers);
  });
}

}  // namespace morvia
