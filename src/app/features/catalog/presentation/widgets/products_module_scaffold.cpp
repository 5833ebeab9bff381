/*
 * Supplies the Spanish label of each products section and builds the page frame by handing that
 * label to PageSkeleton as the title, together with the page's body and actions.
 */
#include "features/catalog/presentation/widgets/products_module_scaffold.h"

namespace morvia {

QString productsTabLabel(ProductsTab tab) {
  switch (tab) {
    case ProductsTab::productos: return QStringLiteral("Catálogo");
    case ProductsTab::servicios: return QStringLiteral("Servicios");
    case ProductsTab::precios: return QStringLiteral("Precios");
    case ProductsTab::stock: return QStringLiteral("Stock");
    case ProductsTab::inventarios: return QStringLiteral("Inventarios");
    case ProductsTab::movimientos: return QStringLiteral("Movimientos");
  }
  // Reached only by a value outside the enumerators; a new tab needs its own case, or its page
  // gets an empty title.
  return {};
}

ProductsModuleScaffold::ProductsModuleScaffold(AppRouter& router, ProductsTab tab, QWidget* body,
                                               const QList<QWidget*>& actions, QWidget* parent)
    : PageSkeleton(router, productsTabLabel(tab), body, actions, 0, parent) {}

}  // namespace morvia
