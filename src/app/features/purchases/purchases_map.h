/*
 * Declares the routes, sections and home card of the purchases module and returns them as one
 * value. The page names used by the routes are the same ones registerPurchasesFeature adds
 * builders for, so renaming a page means changing both places.
 */
#pragma once
// The purchases module: orders and suppliers, and the home card.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap purchasesFeatureMap() {
  // The fixed paths stand before the ones with :id, so a lookup that takes the first match reads
  // /purchases/new as the new order form and not as an order whose id is "new". The builders of
  // the edit pages read the parameter by the name "id".
  return {
      {
          sectionRoute("/purchases", "PurchasesPage", "Compras", "purchases", "Órdenes", "purchases.orders"),
          sectionRoute("/purchases/suppliers", "SuppliersPage", "Compras", "purchases", "Proveedores",
                       "purchases.suppliers"),
          pageRoute("/purchases/new", "PurchaseFormPage", "Nueva compra", "purchases.orders"),
          pageRoute("/purchases/suppliers/new", "SupplierFormPage", "Nuevo proveedor", "purchases.suppliers"),
          pageRoute("/purchases/suppliers/:id", "SupplierFormPage.edit", "Proveedor", "purchases.suppliers"),
          pageRoute("/purchases/:id", "PurchaseFormPage.edit", "Compra", "purchases.orders"),
      },
      {moduleDecl("purchases", "Compras", 40)},
      {
          sectionDecl("purchases", 10,
                      moduleSection("Órdenes", "receipt_long", "/purchases", "purchases.orders",
                                    "Qué pedí, qué llegó y qué falta")),
          sectionDecl("purchases", 20,
                      moduleSection("Proveedores", "local_shipping", "/purchases/suppliers", "purchases.suppliers",
                                    "A quién le compro")),
      },
      {homeCard("purchases", "receipt_long", "Compras", "Órdenes, recepciones y proveedores", "/purchases",
                HomeGroup::Operations, 40, CardLanding::ModuleSections)},
  };
}

}  // namespace morvia
