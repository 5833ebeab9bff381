#include "core/router/route_table.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace morvia {

namespace {
RouteDef page(const char* pattern, const char* pageId, const char* title, PageKind kind = PageKind::Default) {
  return RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), kind, RouteFrame::None, {}, {},
                  QString::fromUtf8(title)};
}
RouteDef section(const char* pattern, const char* pageId, const char* frameTitle, const char* moduleKey,
                 const char* title) {
  return RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), PageKind::Fade, RouteFrame::Module,
                  QString::fromUtf8(frameTitle), QString::fromLatin1(moduleKey), QString::fromUtf8(title)};
}
RouteDef settings(const char* pattern, const char* pageId, const char* title) {
  return RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), PageKind::Fade, RouteFrame::Settings,
                  QStringLiteral("Configuración"), QStringLiteral("settings"), QString::fromUtf8(title)};
}

QList<RouteDef> buildRoutes() {
  return {
      page("/login", "LoginPage", "Ingresar"),
      page("/device-setup", "DeviceSetupPage", "Configurar dispositivo"),
      page("/home", "HomePage", "Inicio"),
      page("/pos", "PosEntryPage", "Punto de Venta"),
      page("/cash/open", "CashOpenPage", "Abrir caja"),
      page("/cash/close", "CashClosePage", "Cerrar caja"),
      page("/cash/history", "CashHistoryPage", "Historial de caja"),
      page("/categories", "CategoriesPage", "Categorías", PageKind::Fade),
      section("/catalog", "CatalogPage", "Productos", "catalog", "Catálogo"),
      section("/catalog/stock", "StockPage", "Productos", "catalog", "Stock"),
      section("/catalog/counts", "StockCountsPage", "Productos", "catalog", "Inventarios"),
      section("/catalog/movements", "StockMovementsPage", "Productos", "catalog", "Movimientos"),
      section("/catalog/services", "ServicesPage", "Productos", "catalog", "Servicios"),
      section("/catalog/prices", "PriceListsPage", "Productos", "catalog", "Precios"),
      page("/catalog/new", "ProductFormPage", "Nuevo producto"),
      page("/catalog/counts/:countId", "StockCountPage", "Inventario"),
      page("/catalog/services/new", "ServiceFormPage", "Nuevo servicio"),
      page("/catalog/services/:id", "ServiceFormPage.edit", "Servicio"),
      page("/catalog/prices/new", "PriceListEditorPage.new", "Nueva lista de precios"),
      page("/catalog/prices/:id", "PriceListEditorPage", "Lista de precios"),
      page("/catalog/:id", "ProductDetailLoader", "Producto"),
      section("/sales", "SalesPage", "Ventas", "sales", "Reportes"),
      section("/sales/promotions", "PromotionsPage", "Ventas", "sales", "Promociones"),
      section("/sales/customers", "CustomersPage", "Ventas", "sales", "Clientes"),
      page("/sales/customers/new", "CustomerFormPage", "Nuevo cliente"),
      page("/sales/customers/:id", "CustomerFormPage.edit", "Cliente"),
      section("/purchases", "PurchasesPage", "Compras", "purchases", "Órdenes"),
      section("/purchases/suppliers", "SuppliersPage", "Compras", "purchases", "Proveedores"),
      page("/purchases/new", "PurchaseFormPage", "Nueva compra"),
      page("/purchases/suppliers/new", "SupplierFormPage", "Nuevo proveedor"),
      page("/purchases/suppliers/:id", "SupplierFormPage.edit", "Proveedor"),
      page("/purchases/:id", "PurchaseFormPage.edit", "Compra"),
      settings("/settings", "MyCompanyPage", "Compañía"),
      settings("/settings/sii", "ConfigSiiPage", "SII"),
      settings("/settings/preferences", "PreferencesPage", "Preferencias del sistema"),
      settings("/settings/peripherals", "PeripheralsPage", "Periféricos"),
      settings("/settings/stores", "StoresPage", "Sucursales"),
      settings("/settings/terminals", "TerminalsPage", "Terminales"),
      settings("/settings/payment-kinds", "PaymentKindsSettingsPage", "Medios de pago"),
      settings("/settings/notifications", "NotificationGroupsPage", "Notificaciones"),
      page("/dev", "DevToolsHomePage", "Dev Tools", PageKind::Fade),
      page("/dev/updates", "UpdaterStatusPage", "Actualizaciones", PageKind::Fade),
      page("/dev/logs", "AppLogsPage", "Registros", PageKind::Fade),
      page("/dev/db", "DbLocalToolsPage", "Base de datos local", PageKind::Fade),
      page("/dev/db/table", "DbTableViewPage", "Tabla"),
      page("/dev/sii-cert", "SiiCertificationPage", "Certificación SII", PageKind::Fade),
      section("/commitments", "CommitmentsCalendarPage", "Compromisos", "commitments", "Calendario"),
      section("/commitments/payables", "CommitmentsPayablesPage", "Compromisos", "commitments", "Por pagar"),
      section("/users", "UsersPage", "Usuarios", "users", "Personas"),
      section("/users/roles", "RolesPage", "Usuarios", "users", "Roles"),
      page("/users/new", "UserFormPage", "Nuevo usuario"),
      page("/users/roles/new", "RoleFormPage", "Nuevo rol"),
      page("/users/roles/:id", "RoleFormPage.edit", "Rol"),
      page("/users/:id", "UserFormPage.edit", "Usuario"),
  };
}

QStringList segments(const QString& path) {
  return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}
}  // namespace

const QList<RouteDef>& appRoutes() {
  static const QList<RouteDef> routes = buildRoutes();
  return routes;
}

NormalisedLocation normaliseLocation(const QString& location) {
  // One reading of a location for the matcher and for every guard: a notice's route
  // "dev/db", "//dev", "/./dev", "/%64ev/db" or "/x/../dev" must name the same page, and
  // be refused the same way, as "/dev/db".
  NormalisedLocation out;
  qsizetype end = location.size();
  const qsizetype hash = location.indexOf(QLatin1Char('#'));
  if (hash >= 0) end = hash;
  const qsizetype question = location.left(end).indexOf(QLatin1Char('?'));
  if (question >= 0) {
    out.query = location.mid(question + 1, end - question - 1);
    end = question;
  }
  const QString decoded = QUrl::fromPercentEncoding(location.left(end).toUtf8());
  QStringList kept;
  for (const QString& part : decoded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      if (!kept.isEmpty()) kept.removeLast();
      continue;
    }
    kept.append(part);
  }
  out.path = QLatin1Char('/') + kept.join(QLatin1Char('/'));
  return out;
}

std::optional<RouteMatch> matchLocation(const QList<RouteDef>& routes, const QString& location, const QVariant& extra) {
  const NormalisedLocation normal = normaliseLocation(location);
  const QString& path = normal.path;
  const QStringList parts = segments(path);
  for (const RouteDef& route : routes) {
    const QStringList pattern = segments(route.pattern);
    if (pattern.size() != parts.size()) continue;
    QHash<QString, QString> params;
    bool ok = true;
    for (qsizetype i = 0; i < pattern.size() && ok; ++i) {
      if (pattern[i].startsWith(QLatin1Char(':')))
        params.insert(pattern[i].mid(1), parts[i]);
      else
        ok = pattern[i] == parts[i];
    }
    if (!ok) continue;
    RouteMatch match;
    match.route = &route;
    match.location = normal.query.isEmpty() ? path : path + QLatin1Char('?') + normal.query;
    match.matchedLocation = path;
    match.params = params;
    const QUrlQuery query(normal.query);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) match.query.insert(key, value);
    match.extra = extra;
    return match;
  }
  return std::nullopt;
}

}  // namespace morvia
