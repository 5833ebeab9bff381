/*
 * Registers the program's features one after another on the same scope and page registry. The
 * calls depend on each other only through what earlier ones left in those two objects, so their
 * sequence is part of the behaviour, while the alphabetical order of the includes means nothing. A
 * feature needs both its include and its call here.
 */
#include "feature_list.h"

#include "features/administration/administration_registration.h"
#include "features/auth/auth_registration.h"
#include "features/cash/cash_registration.h"
#include "features/catalog/catalog_registration.h"
#include "features/commitments/commitments_registration.h"
#include "features/customers/customers_registration.h"
#include "features/dev_tools/dev_tools_registration.h"
#include "features/device/device_registration.h"
#include "features/dte/dte_registration.h"
#include "features/home/home_registration.h"
#include "features/notifications/notifications_registration.h"
#include "features/pos/pos_registration.h"
#include "features/price_lists/price_lists_registration.h"
#include "features/product_detail/product_detail_registration.h"
#include "features/promotions/promotions_registration.h"
#include "features/purchases/purchases_registration.h"
#include "features/reports/reports_registration.h"
#include "features/root/root_registration.h"
#include "features/settings/settings_registration.h"
#include "features/stock/stock_registration.h"
#include "features/sync_engine/sync_engine_registration.h"
#include "features/users/users_registration.h"

namespace morvia {

// Nothing is caught here: an exception from one registration leaves the function at once, with the
// earlier features registered and the later ones not.
void registerFeatures(Scope& scope, PageRegistry& pages) {
  // The order of features/CMakeLists.txt: each feature comes after the ones it uses.
  registerDeviceFeature(scope, pages);
  registerAuthFeature(scope, pages);
  registerHomeFeature(scope, pages);
  registerSettingsFeature(scope, pages);
  // Customers and price lists come before the catalogue, and all three before the point of sale
  // further down.
  registerCustomersFeature(scope, pages);
  registerPriceListsFeature(scope, pages);
  registerCatalogFeature(scope, pages);
  registerStockFeature(scope, pages);
  registerProductDetailFeature(scope, pages);
  registerPurchasesFeature(scope, pages);
  registerCommitmentsFeature(scope, pages);
  registerPromotionsFeature(scope, pages);
  registerCashFeature(scope, pages);
  registerReportsFeature(scope, pages);
  registerDteFeature(scope, pages);
  registerPosFeature(scope, pages);
  registerSyncEngineFeature(scope, pages);
  registerRootFeature(scope, pages);
  registerUsersFeature(scope, pages);
  registerNotificationsFeature(scope, pages);
  registerDevToolsFeature(scope, pages);
  // Being last, a binding made here replaces one that any feature above made for the same
  // provider.
  registerAdministrationFeature(scope, pages);
}

}  // namespace morvia
