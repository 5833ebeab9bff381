/*
 * Declares the products module as one value: its routes, the module itself, two sections and the
 * home card. The page names are the same strings that registerCatalogFeature adds to the page
 * registry, so a page is renamed in both places. Paths and permission keys recur between the route
 * and section entries and have to change together.
 */
#pragma once
// The products module ("catalog"): its catalogue and services sections, the categories and the home card.
#include "core/permissions/app_map.h"

namespace morvia {

// Builds a new value on each call and reads no state. "/catalog/services/new" stands before
// "/catalog/services/:id", whose pattern its last segment would also fit.
inline FeatureMap catalogFeatureMap() {
  return {
      {
          // The categories need only the module.
          pageRoute("/categories", "CategoriesPage", "Categorías", "catalog", PageKind::Fade),
          sectionRoute("/catalog", "CatalogPage", "Productos", "catalog", "Catálogo", "catalog.products"),
          sectionRoute("/catalog/services", "ServicesPage", "Productos", "catalog", "Servicios", "catalog.services"),
          pageRoute("/catalog/new", "ProductFormPage", "Nuevo producto", "catalog.products"),
          pageRoute("/catalog/services/new", "ServiceFormPage", "Nuevo servicio", "catalog.services"),
          pageRoute("/catalog/services/:id", "ServiceFormPage.edit", "Servicio", "catalog.services"),
      },
      {moduleDecl("catalog", "Productos", 20)},
      {
          sectionDecl("catalog", 10,
                      moduleSection("Catálogo", "inventory_2", "/catalog", "catalog.products", "Qué vendo y a qué precio")),
          sectionDecl("catalog", 20,
                      moduleSection("Servicios", "design_services", "/catalog/services", "catalog.services",
                                    "Lo que se cobra sin descontar stock")),
      },
      {homeCard("catalog", "inventory_2", "Productos", "Catálogo, servicios y stock", "/catalog", HomeGroup::Operations,
                20, CardLanding::ModuleSections)},
  };
}

}  // namespace morvia
