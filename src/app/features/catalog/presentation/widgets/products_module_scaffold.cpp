#include "features/catalog/presentation/widgets/products_module_scaffold.h"

#include "core/widgets/app_shell/app_shell_page_bar.h"

#include <QtWidgets/QVBoxLayout>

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
  return {};
}

ProductsModuleScaffold::ProductsModuleScaffold(AppRouter& router, ProductsTab tab, QWidget* body,
                                               const QList<QWidget*>& actions, QWidget* parent)
    : QWidget(parent), body_(body) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new AppShellPageBar(router, productsTabLabel(tab), actions, this);
  column->addWidget(bar_);
  column->addWidget(body, 1);
}

}  // namespace morvia
