#include "core/router/route_table.h"

#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>

namespace morvia {

namespace {
RouteDef page(const char* pattern, const char* pageId, PageKind kind = PageKind::Default) {
  return RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), kind, RouteFrame::None, {}, {}};
}
RouteDef section(const char* pattern, const char* pageId, const char* title, const char* moduleKey) {
  return RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), PageKind::Fade, RouteFrame::Module,
                  QString::fromUtf8(title), QString::fromLatin1(moduleKey)};
}
RouteDef settings(const char* pattern, const char* pageId) {
  return RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId), PageKind::Fade, RouteFrame::Settings, {},
                  QStringLiteral("settings")};
}

QList<RouteDef> buildRoutes() {
  return {
      page("/login", "LoginPage"),
      page("/device-setup", "DeviceSetupPage"),
      page("/home", "HomePage"),
      page("/pos", "PosEntryPage"),
      page("/cash/open", "CashOpenPage"),
      page("/cash/close", "CashClosePage"),
      page("/cash/history", "CashHistoryPage"),
      page("/categories", "CategoriesPage", PageKind::Fade),
      section("/catalog", "CatalogPage", "Productos", "catalog"),
      section("/catalog/stock", "StockPage", "Productos", "catalog"),
      section("/catalog/counts", "StockCountsPage", "Productos", "catalog"),
      section("/catalog/movements", "StockMovementsPage", "Productos", "catalog"),
      section("/catalog/services", "ServicesPage", "Productos", "catalog"),
      section("/catalog/prices", "PriceListsPage", "Productos", "catalog"),
      page("/catalog/new", "ProductFormPage"),
      page("/catalog/counts/:countId", "StockCountPage"),
      page("/catalog/services/new", "ServiceFormPage"),
      page("/catalog/services/:id", "ServiceFormPage.edit"),
      page("/catalog/prices/new", "PriceListEditorPage.new"),
      page("/catalog/prices/:id", "PriceListEditorPage"),
      page("/catalog/:id", "ProductDetailLoader"),
      section("/sales", "SalesPage", "Ventas", "sales"),
      section("/sales/promotions", "PromotionsPage", "Ventas", "sales"),
      section("/sales/customers", "CustomersPage", "Ventas", "sales"),
      page("/sales/customers/new", "CustomerFormPage"),
      page("/sales/customers/:id", "CustomerFormPage.edit"),
      section("/purchases", "PurchasesPage", "Compras", "purchases"),
      section("/purchases/suppliers", "SuppliersPage", "Compras", "purchases"),
      page("/purchases/new", "PurchaseFormPage"),
      page("/purchases/suppliers/new", "SupplierFormPage"),
      page("/purchases/suppliers/:id", "SupplierFormPage.edit"),
      page("/purchases/:id", "PurchaseFormPage.edit"),
      settings("/settings", "MyCompanyPage"),
      settings("/settings/sii", "ConfigSiiPage"),
      settings("/settings/preferences", "PreferencesPage"),
      settings("/settings/peripherals", "PeripheralsPage"),
      settings("/settings/stores", "StoresPage"),
      settings("/settings/terminals", "TerminalsPage"),
      settings("/settings/payment-kinds", "PaymentKindsSettingsPage"),
      settings("/settings/notifications", "NotificationGroupsPage"),
      page("/dev", "DevToolsHomePage", PageKind::Fade),
      page("/dev/updates", "UpdaterStatusPage", PageKind::Fade),
      page("/dev/logs", "AppLogsPage", PageKind::Fade),
      page("/dev/db", "DbLocalToolsPage", PageKind::Fade),
      page("/dev/db/table", "DbTableViewPage"),
      page("/dev/sii-cert", "SiiCertificationPage", PageKind::Fade),
      section("/commitments", "CommitmentsCalendarPage", "Compromisos", "commitments"),
      section("/commitments/payables", "CommitmentsPayablesPage", "Compromisos", "commitments"),
      section("/users", "UsersPage", "Usuarios", "users"),
      section("/users/roles", "RolesPage", "Usuarios", "users"),
      page("/users/new", "UserFormPage"),
      page("/users/roles/new", "RoleFormPage"),
      page("/users/roles/:id", "RoleFormPage.edit"),
      page("/users/:id", "UserFormPage.edit"),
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

std::optional<RouteMatch> matchLocation(const QList<RouteDef>& routes, const QString& location, const QVariant& extra) {
  const QUrl url(location);
  QString path = url.path();
  if (path.isEmpty()) path = QStringLiteral("/");
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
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
    match.location = location;
    match.matchedLocation = path;
    match.params = params;
    const QUrlQuery query(url);
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded)) match.query.insert(key, value);
    match.extra = extra;
    return match;
  }
  return std::nullopt;
}

}  // namespace morvia
