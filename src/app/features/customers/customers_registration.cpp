/*
 * Plugs the customers feature into the application: it binds the lookups and the create sheet,
 * then registers builders for the list, the new form and the edit page. The edit page is a
 * RecordRoutePage that first finds its customer and only then builds the form. Both forms get a
 * discard watch, and their close requests go through leavesToCustomers.
 */
#include "features/customers/customers_registration.h"

#include "core/router/app_router.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/session/session_provider.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/record_route_page.h"
#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "database/database_providers.h"
#include "features/customers/data/customer_lookup.h"
#include "features/customers/presentation/pages/customer_form_page.h"
#include "features/customers/presentation/pages/customers_page.h"
#include "features/customers/presentation/providers/customer_providers.h"
#include "features/customers/presentation/widgets/customer_create_sheet.h"
#include "platform/future.h"

namespace morvia {

namespace {

// Saved or closed: back to where the page was opened from, else to the list.
template <class Page>
Page* leavesToCustomers(Page* page, std::weak_ptr<AppRouter> router) {
  // The page is also the connection's context, so the connection ends with it. The router is held
  // weakly: the page does not keep it alive, and a close request after it is gone does nothing.
  QObject::connect(page, &Page::closeRequested, page, [router] {
    auto r = router.lock();
    if (!r) return;
    if (r->canPop()) r->pop();
    else r->go(QStringLiteral("/sales/customers"));
  });
  return page;
}

}  // namespace

void registerCustomersFeature(Scope& scope, PageRegistry& pages) {
  bindCustomerLookups(scope);
  bindCustomerCreateSheet(scope);
  pages.add(QStringLiteral("CustomersPage"),
            [](Scope& s, const RouteMatch&) { return new CustomersPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("CustomerFormPage"), [](Scope& s, const RouteMatch&) {
    const auto deps = CustomerFormDeps::from(s);
    // The nullopt stands where the edit page passes its customer, so this form starts without one.
    // Each form gets a notifier of its own.
    auto* form = new CustomerFormPage(deps, deps.newNotifier(), std::nullopt, /*standalone=*/true);
    // What was typed is never left by Escape or × without asking.
    watchPageForDiscard(form);
    return leavesToCustomers(form, s.read(routerProvider));
  });
  // A customer by its address: the one the navigation carries, else the terminal's copy
  // of the register (the customers the sync keeps); the form once found.
  pages.add(QStringLiteral("CustomerFormPage.edit"), [](Scope& s, const RouteMatch& match) {
    const QString id = match.param(QStringLiteral("id"));
    const auto session = s.read(sessionProvider)->session();
    const QString orgId = session ? session->orgId : QString();
    std::optional<CustomerEntity> carried;
    // A carried customer counts only when its id is the one in the address. With customer 8
    // carried to /sales/customers/7, the copy is passed over and 7 is read from the database.
    if (match.extra.canConvert<CustomerEntity>() && match.extra.value<CustomerEntity>().id == id)
      carried = match.extra.value<CustomerEntity>();
    // The loader below keeps its own copies of this pointer and the ids, so they are still valid
    // if it runs after this builder has returned.
    std::shared_ptr<db::AppDatabase> database = s.read(db::appDatabaseProvider);
    const auto deps = CustomerFormDeps::from(s);
    std::weak_ptr<AppRouter> router = s.read(routerProvider);
    auto* page = RecordRoutePage::create<CustomerEntity>(
        {QStringLiteral("Cliente"), QStringLiteral("Cliente no encontrado."),
         QStringLiteral("No se pudo cargar el cliente.")},
        [database, orgId, id, carried](QObject* context) -> Future<std::optional<CustomerEntity>> {
          // A ready future gives this shortcut the same return type as the database read.
          if (carried) return readyFuture(carried);
          return thenOnUi(database->customersDao().findById(orgId, id), context,
                          [](const std::optional<db::Customer>& row) -> std::optional<CustomerEntity> {
                            // A missing row is an answer without a customer, not a failure; the
                            // page is given separate texts for the two.
                            if (!row) return std::nullopt;
                            return customerFromRow(*row);
                          });
        },
        [deps, router](const CustomerEntity& customer, QWidget* parent) -> QWidget* {
          auto* form = new CustomerFormPage(deps, deps.newNotifier(), customer, /*standalone=*/true, std::nullopt, parent);
          watchPageForDiscard(form);
          return leavesToCustomers(form, router);
        });
    // The outer page is connected as well as the form inside it, so a close request from either
    // leads back the same way.
    return leavesToCustomers(page, router);
  });
}

}  // namespace morvia
