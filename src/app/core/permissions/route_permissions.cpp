#include "core/permissions/route_permissions.h"

#include "core/permissions/module_catalog.h"

#include <QtCore/QHash>

namespace morvia {

namespace {
const QString kHome = QStringLiteral("/home");

// Pattern -> key; an empty key marks an open route. The product detail stays open
// while the rest of the catalogue is guarded, and "/categories" needs only the module.
const QHash<QString, QString>& routeKeys() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    const char* rows[][2] = {
        {"/login", ""},
        {"/device-setup", ""},
        {"/home", ""},
        {"/dev", ""},
        {"/dev/updates", ""},
        {"/dev/logs", ""},
        {"/dev/db", ""},
        {"/dev/db/table", ""},
        // Switching the terminal to certification makes every later sale's document
        // worthless, so it takes the same right as the tax-authority settings.
        {"/dev/sii-cert", "settings.sii"},
        {"/pos", "pos"},
        {"/cash/open", "pos"},
        {"/cash/close", "pos"},
        {"/cash/history", "pos"},
        {"/catalog", "catalog.products"},
        {"/catalog/new", "catalog.products"},
        {"/categories", "catalog"},
        {"/catalog/services", "catalog.services"},
        {"/catalog/services/new", "catalog.services"},
        {"/catalog/services/:id", "catalog.services"},
        {"/catalog/prices", "catalog.prices"},
        {"/catalog/prices/new", "catalog.prices"},
        {"/catalog/prices/:id", "catalog.prices"},
        {"/catalog/stock", "catalog.stock"},
        {"/catalog/movements", "catalog.movements"},
        {"/catalog/counts", "catalog.counts"},
        {"/catalog/counts/:countId", "catalog.counts"},
        {"/catalog/:id", ""},
        {"/sales", "sales.reports"},
        {"/sales/customers", "sales.customers"},
        {"/sales/customers/new", "sales.customers"},
        {"/sales/customers/:id", "sales.customers"},
        {"/sales/promotions", "sales.promotions"},
        {"/purchases", "purchases.orders"},
        {"/purchases/new", "purchases.orders"},
        {"/purchases/:id", "purchases.orders"},
        {"/purchases/suppliers", "purchases.suppliers"},
        {"/purchases/suppliers/new", "purchases.suppliers"},
        {"/purchases/suppliers/:id", "purchases.suppliers"},
        {"/commitments", "commitments.calendar"},
        {"/commitments/payables", "commitments.payables"},
        {"/users", "users.people"},
        {"/users/new", "users.people"},
        {"/users/:id", "users.people"},
        {"/users/roles", "users.roles"},
        {"/users/roles/new", "users.roles"},
        {"/users/roles/:id", "users.roles"},
        {"/settings", "settings.company"},
        {"/settings/preferences", "settings.preferences"},
        {"/settings/stores", "settings.stores"},
        {"/settings/terminals", "settings.terminals"},
        {"/settings/sii", "settings.sii"},
        {"/settings/payment-kinds", "settings.payment_kinds"},
        {"/settings/peripherals", "settings.peripherals"},
        {"/settings/notifications", "settings.notifications"},
    };
    for (const auto& row : rows) t.insert(QString::fromUtf8(row[0]), QString::fromUtf8(row[1]));
    return t;
  }();
  return table;
}
}  // namespace

std::optional<QString> permissionForRoute(const QString& pattern) {
  const QString key = routeKeys().value(pattern);
  if (key.isEmpty()) return std::nullopt;
  return key;
}

QString permissionFallbackRoute(const ModulePermissions& permissions, const QString& deniedKey) {
  const QString module = permissionModuleOf(deniedKey);
  if (!permissions.allowsModule(module)) return kHome;
  const auto def = moduleDefFor(module);
  if (!def || def->sections.isEmpty()) return kHome;
  return permissions.filterSections(def->sections).first().route;
}

std::optional<QString> permissionRedirect(const ModulePermissions& permissions, const QString& pattern,
                                          const QString& location) {
  const auto key = permissionForRoute(pattern);
  if (!key || permissions.allows(*key)) return std::nullopt;
  const QString fallback = permissionFallbackRoute(permissions, *key);
  return fallback == location ? kHome : fallback;
}

}  // namespace morvia
