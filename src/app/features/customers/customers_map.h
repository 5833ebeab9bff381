/*
 * Declares the customers list, new and edit routes and the section's entry in the sales module,
 * all under the same "sales.customers" key.
 */
#pragma once
// The customers section of the sales module.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap customersFeatureMap() {
  // The page names must match those registerCustomersFeature adds to the registry.
  return {
      {
          sectionRoute("/sales/customers", "CustomersPage", "Ventas", "sales", "Clientes", "sales.customers"),
          pageRoute("/sales/customers/new", "CustomerFormPage", "Nuevo cliente", "sales.customers"),
          pageRoute("/sales/customers/:id", "CustomerFormPage.edit", "Cliente", "sales.customers"),
      },
      {},
      {sectionDecl("sales", 20,
                   moduleSection("Clientes", "people", "/sales/customers", "sales.customers", "A quién le vendo"))},
      {},
  };
}

}  // namespace morvia
