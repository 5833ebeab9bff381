#pragma once
// The frame of the products module's pages: the shell's page bar titled with the
// section's label and carrying the page's actions, the body, and an optional floating
// button; transparent so that the shell shows through.
#include "core/widgets/page_skeleton.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

namespace morvia {

class AppRouter;
class AppShellPageBar;

enum class ProductsTab { productos, servicios, precios, stock, inventarios, movimientos };

// The section's label ("Catálogo", "Servicios", ...).
QString productsTabLabel(ProductsTab tab);

class ProductsModuleScaffold : public PageSkeleton {
  Q_OBJECT
 public:
  ProductsModuleScaffold(AppRouter& router, ProductsTab tab, QWidget* body, const QList<QWidget*>& actions = {},
                         QWidget* parent = nullptr);
};

}  // namespace morvia
