/*
 * Works out which permission keys a gRPC call asks for and whether a role holds a given key.
 * permissionKeysForCall turns the request path into a list of keys through a fixed table, and
 * roleAllows then judges one key at a time, so the caller has to try each key of the list and
 * treat an empty list as open to all. The role's keys are normalised on each check, while the
 * table's are returned as written. Nothing here changes after the table is built, so calls on
 * several threads need no lock.
 */
#include "grpc/role_rules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace morvia::test {

namespace {

using Keys = std::vector<std::string>;

// The calls a role must grant, by service and method. A service listed with "*" guards
// every method but its "...Sync" ones, which every terminal pulls whoever is signed in.
const std::map<std::string, Keys>& guardedCalls() {
  // Built on the first call and shared from then on; C++ makes that first initialisation
  // thread-safe. Several keys in one entry are alternatives, not a set to hold together. A service
  // without a "*" entry, such as stock.StockService, leaves its unlisted methods open, so a new
  // method there needs its own line to be guarded.
  static const std::map<std::string, Keys> table{
      // The counter.
      {"sale.SaleService/*", {"pos"}},
      {"shift.ShiftService/*", {"pos"}},
      {"invoice.InvoiceService/*", {"pos"}},
      // Products: the catalogue and its sections.
      {"product.ProductService/*", {"catalog"}},
      {"category.CategoryService/*", {"catalog"}},
      {"brand.BrandService/CreateBrand", {"catalog"}},
      {"servicecatalog.ServiceCatalogService/*", {"catalog.services"}},
      {"pricelist.PriceListService/*", {"catalog.prices"}},
      {"stock.StockService/ListStock", {"catalog.stock"}},
      {"stock.StockService/GetStockStats", {"catalog.stock"}},
      {"stock.StockService/GetStockByProduct", {"catalog.stock"}},
      {"stock.StockService/TransferLocationStock", {"catalog.stock"}},
      {"stock.StockService/UpdateThreshold", {"catalog.stock"}},
      {"stock.StockService/CreateLocation", {"catalog.stock"}},
      {"stock.StockService/UpdateLocation", {"catalog.stock"}},
      {"stock.StockService/ReorderLocations", {"catalog.stock"}},
      {"stock.StockService/ListLocations", {"catalog.stock", "catalog.counts", "catalog.movements"}},
      {"stock.StockService/ListMovements", {"catalog.movements", "catalog.stock"}},
      {"stock.StockService/ListMovementTypes", {"catalog.movements", "catalog.stock"}},
      {"stock.StockService/CreateAdjustment", {"catalog.movements", "catalog.stock"}},
      {"stock.StockService/ListStockCounts", {"catalog.counts"}},
      {"stock.StockService/GetStockCount", {"catalog.counts"}},
      {"stock.StockService/CreateStockCount", {"catalog.counts"}},
      {"stock.StockService/CancelStockCount", {"catalog.counts"}},
      {"stock.StockService/ListStockCountLines", {"catalog.counts"}},
      {"stock.StockService/SaveStockCountLine", {"catalog.counts"}},
      {"stock.StockService/DeleteStockCountLine", {"catalog.counts"}},
      {"stock.StockService/GetStockCountReview", {"catalog.counts"}},
      {"stock.StockService/ApplyStockCount", {"catalog.counts"}},
      // Sales: the counter also picks and creates customers and looks back at its sales.
      {"customer.CustomerService/*", {"sales.customers", "pos"}},
      {"promotion.PromotionService/*", {"sales.promotions"}},
      {"report.ReportService/*", {"sales.reports"}},
      {"report.ReportService/ListCashSessions", {"sales.reports", "pos"}},
      {"sii.SiiService/GetDteByInternalCode", {"sales.reports", "pos"}},
      // Purchases and what they commit to pay.
      {"purchase.PurchaseService/*", {"purchases.orders"}},
      {"supplier.SupplierService/ListSuppliers", {"purchases", "commitments"}},
      {"supplier.SupplierService/*", {"purchases"}},
      {"commitment.CommitmentService/*", {"commitments"}},
      // People and roles (a person's form picks a role).
      {"user.UserService/ListUsers", {"users.people"}},
      {"user.UserService/CreateUser", {"users.people"}},
      {"user.UserService/UpdateUser", {"users.people"}},
      {"user.UserService/ResetUserPassword", {"users.people"}},
      {"user.UserService/ListRoles", {"users.roles", "users.people"}},
      {"user.UserService/CreateRole", {"users.roles"}},
      {"user.UserService/UpdateRole", {"users.roles"}},
      // Settings.
      {"organization.OrganizationService/UpdateOrganization", {"settings.company"}},
      {"organization.OrganizationService/UpdateOrgSettings", {"settings.company", "settings.preferences"}},
      {"parameters.ParametersService/UpdateParameters", {"settings.preferences"}},
      {"store.StoreService/CreateStore", {"settings.stores"}},
      {"store.StoreService/UpdateStore", {"settings.stores"}},
      {"store.StoreService/DeleteStore", {"settings.stores"}},
      {"paymentkind.PaymentKindService/UpdateOrgPaymentKinds", {"settings.payment_kinds"}},
      {"notification.NotificationService/ListNotificationEvents", {"settings.notifications"}},
      {"notification.NotificationService/ListNotificationGroups", {"settings.notifications"}},
      {"notification.NotificationService/CreateNotificationGroup", {"settings.notifications"}},
      {"notification.NotificationService/UpdateNotificationGroup", {"settings.notifications"}},
      {"notification.NotificationService/DeleteNotificationGroup", {"settings.notifications"}},
      {"sii.SiiService/CreateCert", {"settings.sii"}},
      // ListCerts is open to every role: the terminal's certificate sync lists them to pick
      // the one its signing material goes with, whoever is signed in.
      {"sii.SiiService/DeleteCert", {"settings.sii"}},
      {"sii.SiiService/CreateFolio", {"settings.sii"}},
      {"sii.SiiService/ListFolios", {"settings.sii"}},
      {"sii.SiiService/ListTerminalLeases", {"settings.sii", "settings.terminals"}},
  };
  return table;
}

// Trims both ends and lower-cases, so " Catalog.Stock " becomes "catalog.stock". A key of blanks
// only becomes empty. The lambdas take unsigned char because the cctype functions are undefined
// for negative char values.
std::string canonical(std::string key) {
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  key.erase(key.begin(), std::find_if_not(key.begin(), key.end(), blank));
  // The reverse search stops at the last non-blank character, and base() points just past it,
  // which is where the erase must begin.
  key.erase(std::find_if_not(key.rbegin(), key.rend(), blank).base(), key.end());
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key;
}

// Without a dot, find gives npos and substr keeps the whole key, so a module key is its own
// module.
std::string moduleOf(const std::string& key) { return key.substr(0, key.find('.')); }

}  // namespace

// Looks for the exact method first, then for the service's "*" entry. For example,
// "/report.ReportService/ListCashSessions" finds its own entry and accepts "sales.reports" or
// "pos", while other non-Sync methods of that service fall back to "sales.reports" alone.
std::vector<std::string> permissionKeysForCall(const std::string& path) {
  // "/package.Service/Method" → "package.Service/Method".
  const std::string call = path.empty() || path.front() != '/' ? path : path.substr(1);
  const auto& table = guardedCalls();
  // Must come before the two rules below: an exact entry overrides the service's "*" and would
  // also guard a method ending in "Sync".
  if (auto it = table.find(call); it != table.end()) return it->second;
  const auto slash = call.find('/');
  if (slash == std::string::npos) return {};
  const std::string method = call.substr(slash + 1);
  // The length test keeps size() - 4 from wrapping around on short names, which would make compare
  // throw.
  if (method.size() >= 4 && method.compare(method.size() - 4, 4, "Sync") == 0) return {};
  if (auto it = table.find(call.substr(0, slash) + "/*"); it != table.end()) return it->second;
  return {};
}

// With {"catalog", "catalog.stock"}, "catalog.stock" passes and "catalog.prices" fails, because
// naming one section narrows the module to the named ones. With {"catalog"} alone both pass. With
// {"catalog.stock"} alone both fail, since the module key itself is missing.
bool roleAllows(const std::vector<std::string>& roleKeys, const std::string& key) {
  std::set<std::string> granted;
  for (const auto& k : roleKeys)
    if (auto c = canonical(k); !c.empty()) granted.insert(c);
  // Tested after blank keys are dropped, so a role holding only blank keys is unrestricted too.
  if (granted.empty()) return true;
  const std::string wanted = canonical(key);
  const std::string module = moduleOf(wanted);
  if (!granted.count(module)) return false;
  if (wanted == module) return true;
  // The dot is part of the comparison so that a longer module name sharing the same beginning does
  // not count as a section.
  const bool namesSections = std::any_of(granted.begin(), granted.end(), [&](const std::string& k) {
    return k.size() > module.size() && k.compare(0, module.size() + 1, module + ".") == 0;
  });
  return !namesSections || granted.count(wanted) > 0;
}

}  // namespace morvia::test
