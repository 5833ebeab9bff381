#include "core/permissions/module_catalog.h"

namespace morvia {

namespace {
ModuleSection section(const char* label, const char* icon, const char* route, const char* key, const char* description) {
  return ModuleSection{QString::fromUtf8(label), QString::fromUtf8(icon), QString::fromUtf8(route),
                       QString::fromUtf8(key), QString::fromUtf8(description)};
}
}  // namespace

QList<ModuleSection> productsModuleSections() {
  return {
      section("Catálogo", "inventory_2", "/catalog", "catalog.products", "Qué vendo y a qué precio"),
      section("Servicios", "design_services", "/catalog/services", "catalog.services", "Lo que se cobra sin descontar stock"),
      section("Precios", "sell", "/catalog/prices", "catalog.prices", "Precios distintos por sucursal"),
      section("Stock", "warehouse", "/catalog/stock", "catalog.stock", "Cuánto hay en esta sucursal"),
      section("Inventarios", "checklist", "/catalog/counts", "catalog.counts", "Contar y corregir el stock"),
      section("Movimientos", "swap_horiz", "/catalog/movements", "catalog.movements", "Qué entró y salió, y cuándo"),
  };
}

QList<ModuleSection> salesModuleSections() {
  return {
      section("Reportes", "insights", "/sales", "sales.reports", "Cómo va el negocio"),
      section("Clientes", "people", "/sales/customers", "sales.customers", "A quién le vendo"),
      section("Promociones", "local_offer", "/sales/promotions", "sales.promotions", "Descuentos automáticos en la caja"),
  };
}

QList<ModuleSection> purchasesModuleSections() {
  return {
      section("Órdenes", "receipt_long", "/purchases", "purchases.orders", "Qué pedí, qué llegó y qué falta"),
      section("Proveedores", "local_shipping", "/purchases/suppliers", "purchases.suppliers", "A quién le compro"),
  };
}

QList<ModuleSection> commitmentsModuleSections() {
  return {
      section("Calendario", "event_note", "/commitments", "commitments.calendar", "Qué vence y cuándo"),
      section("Por pagar", "request_quote", "/commitments/payables", "commitments.payables", "Cuánto debo y a quién"),
  };
}

QList<ModuleSection> usersModuleSections() {
  return {
      section("Personas", "people", "/users", "users.people", "Quién entra al sistema"),
      section("Roles", "admin_panel_settings", "/users/roles", "users.roles", "Qué puede hacer cada uno"),
  };
}

QList<ModuleSection> settingsPermissionSections() {
  QList<ModuleSection> sections{
      section("Compañía", "business", "/settings", "settings.company", "Identidad y casa matriz de la empresa"),
      section("Preferencias del sistema", "tune", "/settings/preferences", "settings.preferences",
              "Ajustes de caja, compromisos y folios"),
      section("Sucursales", "storefront", "/settings/stores", "settings.stores", "Las sucursales y sus ubicaciones"),
      section("Terminales", "point_of_sale", "/settings/terminals", "settings.terminals",
              "Los terminales y sus folios reservados"),
      section("Notificaciones", "notifications_active", "/settings/notifications", "settings.notifications",
              "Quién recibe cada aviso"),
      section("SII", "receipt_long", "/settings/sii", "settings.sii", "Folios, certificado e impuestos"),
      section("Medios de pago", "payments", "/settings/payment-kinds", "settings.payment_kinds",
              "Con qué puede pagar el cliente"),
      section("Periféricos", "devices_other", "/settings/peripherals", "settings.peripherals",
              "Impresora y balanza de este terminal"),
  };
  // The menu lists the tabs under three headings, in this order.
  const QString general = QStringLiteral("General");
  const QString documents = QStringLiteral("Documentos electrónicos");
  const QString counter = QStringLiteral("Punto de venta");
  for (ModuleSection& s : sections) {
    if (s.route == QLatin1String("/settings/sii"))
      s.group = documents;
    else if (s.route == QLatin1String("/settings/payment-kinds") || s.route == QLatin1String("/settings/peripherals"))
      s.group = counter;
    else
      s.group = general;
  }
  return sections;
}

QList<ModuleDef> appModules() {
  return {
      ModuleDef{QStringLiteral("pos"), QStringLiteral("Punto de Venta"), {}},
      ModuleDef{QStringLiteral("catalog"), QStringLiteral("Productos"), productsModuleSections()},
      ModuleDef{QStringLiteral("sales"), QStringLiteral("Ventas"), salesModuleSections()},
      ModuleDef{QStringLiteral("purchases"), QStringLiteral("Compras"), purchasesModuleSections()},
      ModuleDef{QStringLiteral("commitments"), QStringLiteral("Compromisos"), commitmentsModuleSections()},
      ModuleDef{QStringLiteral("users"), QStringLiteral("Usuarios"), usersModuleSections()},
      ModuleDef{QStringLiteral("settings"), QStringLiteral("Configuración"), settingsPermissionSections()},
  };
}

std::optional<ModuleDef> moduleDefFor(const QString& moduleKey) {
  for (const ModuleDef& m : appModules())
    if (m.key == moduleKey) return m;
  return std::nullopt;
}

QStringList allKnownPermissionKeys() {
  QStringList keys;
  for (const ModuleDef& m : appModules()) {
    if (!keys.contains(m.key)) keys.append(m.key);
    for (const ModuleSection& s : m.sections)
      if (!keys.contains(s.permissionKey)) keys.append(s.permissionKey);
  }
  return keys;
}

}  // namespace morvia
