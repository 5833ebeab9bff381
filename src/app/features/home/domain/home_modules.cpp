#include "features/home/domain/home_modules.h"

namespace morvia {

namespace {
HomeModuleDef card(const char* key, const char* icon, const char* title, const char* subtitle, QString route,
                   QList<ModuleSection> sections = {}, bool opensFirstSection = false) {
  return HomeModuleDef{QString::fromLatin1(key), QString::fromLatin1(icon), QString::fromUtf8(title),
                       QString::fromUtf8(subtitle), std::move(route), std::move(sections), opensFirstSection};
}
}  // namespace

QList<ModuleSection> productsSectionsForHome(const ModulePermissions& p) {
  return p.filterSections(productsModuleSections());
}
QList<ModuleSection> salesSectionsForHome(const ModulePermissions& p) { return p.filterSections(salesModuleSections()); }
QList<ModuleSection> purchasesSectionsForHome(const ModulePermissions& p) {
  return p.filterSections(purchasesModuleSections());
}
QList<ModuleSection> commitmentsSectionsForHome(const ModulePermissions& p) {
  return p.filterSections(commitmentsModuleSections());
}
QList<ModuleSection> usersSectionsForHome(const ModulePermissions& p) { return p.filterSections(usersModuleSections()); }

QString settingsLandingRoute(const ModulePermissions& p) {
  const QList<ModuleSection> kept = p.filterSections(settingsPermissionSections());
  return kept.isEmpty() ? QStringLiteral("/settings") : kept.first().route;
}

HomeModuleGroups homeModuleGroups(const ModulePermissions& p, bool devToolsUnlocked) {
  const QList<HomeModuleDef> operations{
      card("pos", "point_of_sale", "Punto de Venta", "Carrito y cobro", QStringLiteral("/pos")),
      card("catalog", "inventory_2", "Productos", "Catálogo, servicios y stock", QStringLiteral("/catalog"),
           productsSectionsForHome(p), true),
      card("sales", "insights", "Ventas", "Reportes, clientes y promociones", QStringLiteral("/sales"),
           salesSectionsForHome(p), true),
      card("purchases", "receipt_long", "Compras", "Órdenes, recepciones y proveedores", QStringLiteral("/purchases"),
           purchasesSectionsForHome(p), true),
      card("commitments", "event_note", "Compromisos", "Vencimientos y cuentas por pagar",
           QStringLiteral("/commitments"), commitmentsSectionsForHome(p), true),
  };
  const QList<HomeModuleDef> administration{
      card("users", "manage_accounts", "Usuarios", "Personas y roles", QStringLiteral("/users"), usersSectionsForHome(p),
           true),
      card("settings", "settings", "Configuración", "Preferencias del sistema", settingsLandingRoute(p)),
  };

  HomeModuleGroups groups;
  for (const HomeModuleDef& c : operations)
    if (p.allowsModule(c.key)) groups.operations.append(c);
  for (const HomeModuleDef& c : administration)
    if (p.allowsModule(c.key)) groups.administration.append(c);
  if (devToolsUnlocked)
    groups.administration.append(card("dev", "developer_mode", "Dev Tools", "Herramientas de desarrollo",
                                      QStringLiteral("/dev")));
  return groups;
}

QString moduleCardDestination(const HomeModuleDef& card) { return card.route; }

QString openModuleDestination(const HomeModuleDef& card) {
  if (card.opensFirstSection) return card.sections.isEmpty() ? card.route : card.sections.first().route;
  return moduleCardDestination(card);
}

}  // namespace morvia
