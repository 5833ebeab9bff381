#include "features/product_detail/presentation/pages/product_detail_page.h"

#include "core/permissions/module_permissions_notifier.h"
#include "core/permissions/module_permissions_provider.h"
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "core/router/app_router.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_shell/shell_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "database/app_database.h"
#include "database/daos/products_dao.h"
#include "database/database_providers.h"
#include "features/catalog/presentation/pages/product_form_page.h"
#include "features/catalog/presentation/providers/catalog_providers.h"
#include "features/catalog/presentation/providers/product_form_notifier.h"
#include "features/catalog/presentation/providers/product_lookups.h"
#include "features/price_lists/presentation/widgets/item_prices_tab.h"
#include "features/product_detail/presentation/widgets/product_stock_tab.h"
#include "features/stock/presentation/widgets/pack_stock_tab.h"
#include "features/stock/presentation/widgets/stock_views.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// The bar over the detail: back, the title on one line, and the trailing actions.
QHBoxLayout* titleBar(const QString& title, AppRouter& router, QWidget* page, QVBoxLayout* into) {
  auto* bar = new QWidget(page);
  bar->setObjectName(QStringLiteral("ProductDetailBar"));
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 8, 16, 8);
  auto* back = new QToolButton(bar);
  back->setObjectName(QStringLiteral("BackButton"));
  back->setToolTip(QStringLiteral("Volver"));
  back->setAccessibleName(QStringLiteral("Volver"));
  back->setAutoRaise(true);
  back->setFixedSize(40, 40);
  back->setIconSize(QSize(24, 24));
  // The arrow of the other pages' bars, in the theme's text colour.
  const auto paintBack = [back] { back->setIcon(shellIcon(QStringLiteral("arrow_back"), AppTheme::of(back).colors.onSurface, 24)); };
  paintBack();
  redrawOnThemeChange(bar, paintBack);
  QObject::connect(back, &QToolButton::clicked, page, [&router] { leaveProductDetail(router); });
  row->addWidget(back);
  auto* label = new QLabel(bar);
  label->setObjectName(QStringLiteral("ProductDetailTitle"));
  applyTextStyle(label, AppTextStyles::pageTitle());
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  label->setText(label->fontMetrics().elidedText(title, Qt::ElideRight, 640));
  label->setToolTip(title);
  row->addWidget(label, 1);
  into->addWidget(bar);
  return row;
}

}  // namespace

void leaveProductDetail(AppRouter& router) {
  if (router.canPop()) router.pop();
  else router.go(QStringLiteral("/catalog"));
}

ProductDetailPage::ProductDetailPage(Scope& scope, AppRouter& router, const ProductEntity& product, QWidget* parent)
    : QWidget(parent), scope_(scope), router_(router), product_(product) {
  setObjectName(QStringLiteral("ProductDetailPage"));
  permissions_ = productDetailPermissions(scope.read(modulePermissionsProvider)->state());
  // Each detail starts with an idle form, shared by the "Datos" tab and the deletion.
  scope.invalidate(productFormNotifierProvider);
  form_ = scope.read(productFormNotifierProvider);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = titleBar(product.name, router, this, column);
  delete_ = new QToolButton(this);
  delete_->setObjectName(QStringLiteral("DeleteProductButton"));
  // Named, beside its trash icon: what deletes never reads as a mere icon in the bar.
  delete_->setText(QStringLiteral("Eliminar"));
  delete_->setToolTip(QStringLiteral("Eliminar producto"));
  delete_->setAccessibleName(QStringLiteral("Eliminar"));
  delete_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  markDestructive(delete_);
  delete_->setAutoRaise(true);
  delete_->setFixedHeight(40);
  delete_->setIconSize(QSize(22, 22));
  const auto paintDelete = [this] {
    delete_->setIcon(QIcon(lineIconPixmap(QStringLiteral("<path d='M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6' "
                                                         "stroke='C' fill='none' stroke-linejoin='round'/>"),
                                          AppTheme::of(this).colors.error, 22, devicePixelRatioF())));
    delete_->setStyleSheet(QStringLiteral("QToolButton { color: %1; padding: 0 8px; }").arg(AppTheme::of(this).colors.error.name()));
  };
  paintDelete();
  redrawOnThemeChange(this, paintDelete);
  delete_->setVisible(permissions_.editProduct);
  connect(delete_, &QToolButton::clicked, this, &ProductDetailPage::confirmDelete);
  bar->addWidget(delete_);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("ProductDetailTabs"));
  tabs_->setDocumentMode(true);
  auto* data = new ProductFormPage(scope, product, false, tabs_);
  if (!permissions_.editProduct) data->setReadOnly();
  tabs_->addTab(data, QStringLiteral("Datos"));
  // The stock tab asks the server for the product's stock, which a role without the
  // stock section may not read: for it, the product has no stock tab.
  QWidget* stock = nullptr;
  if (permissions_.manageStock && product.isPack)
    stock = new PackStockTab(scope, product.id, [&router](const QString& id) { router.push(QStringLiteral("/catalog/") + id); },
                             tabs_);
  else if (permissions_.manageStock)
    stock = new ProductStockTab(scope, router, {product.id, product.stockUnit, true, product}, tabs_);
  // What the user changed in "Datos" (a pack component removed too) and a threshold or a
  // transfer typed in "Stock" and not sent are never left behind by ←, Escape, the menu
  // or a button that leaves without the question.
  auto* productStock = qobject_cast<ProductStockTab*>(stock);
  watchPageForDiscard(this, {.form = data,
                             .state = [data] {
                               QStringList rows;
                               for (const PackRow& row : data->packRows())
                                 rows << row.product.id + QLatin1Char('=') + QString::number(row.quantity);
                               return rows.join(QLatin1Char(';'));
                             },
                             .alsoChanged = [productStock = QPointer<ProductStockTab>(productStock)] {
                               return productStock && productStock->hasDraft();
                             }});
  if (stock) {
    tabs_->addTab(stock, QStringLiteral("Stock"));
    // The stock is the server's and changes under the page: F5, Ctrl+R and "Actualizar"
    // in the bar ask again while it is shown (the data tab is an edit in progress, the
    // prices tab keeps its own).
    const auto refreshStock = [this, stock] {
      if (tabs_->currentWidget() != stock) return;
      if (auto* product = qobject_cast<ProductStockTab*>(stock)) product->reload();
      else if (auto* pack = qobject_cast<PackStockTab*>(stock)) pack->refresh();
    };
    auto* refresh = refreshAction(this, refreshStock);
    bar->insertWidget(bar->indexOf(delete_), refresh);
    refresh->setVisible(false);
    connect(tabs_, &QTabWidget::currentChanged, refresh,
            [this, refresh, stock] { refresh->setVisible(tabs_->currentWidget() == stock); });
  }
  // The list prices belong to the price lists: a role without them neither sees the tab
  // nor has the server asked for them.
  if (permissions_.seePrices)
    tabs_->addTab(new ItemPricesTab(scope, router, PriceItemRef::product(product.id), product.unitPriceCents,
                                    priceUnitSuffix(product.priceUnit), tabs_),
                  QStringLiteral("Precios"));
  column->addWidget(tabs_, 1);

  connect(form_.get(), &NotifierBase::changed, this, &ProductDetailPage::onFormState);
  onFormState();
}

ProductDetailPage::~ProductDetailPage() { scope_.invalidate(productFormNotifierProvider); }

void ProductDetailPage::onFormState() {
  const auto state = form_->state();
  delete_->setEnabled(state.kind != CatalogFormState::Kind::loading);
  if (state.kind == CatalogFormState::Kind::success || state.kind == CatalogFormState::Kind::deleted) {
    // Leaving destroys this page, so nothing of it is touched afterwards.
    QPointer<ProductDetailPage> self(this);
    postToUi([self] {
      if (self) leaveProductDetail(self->router_);
    });
  } else if (state.kind == CatalogFormState::Kind::failure) {
    SnackBar::show(this, state.message, SnackBarKind::error);
    form_->reset();
  }
}

void ProductDetailPage::confirmDelete() {
  if (!permissions_.editProduct || form_->state().kind == CatalogFormState::Kind::loading) return;
  QPointer<ProductDetailPage> self(this);
  const QString id = product_.id;
  onUi(
      scope_.read(db::appDatabaseProvider)->productsDao().packsContaining(id), this,
      [self, id](const QList<db::Product>& packs) {
        if (!self) return;
        QStringList names;
        for (const auto& p : packs) names.append(p.name);
        QString text = deleteQuestion(self->product_.name);
        if (!names.isEmpty()) text += QStringLiteral("\n\n") + packsWarning(names);
        onAnswer(confirmDestructive(self, {QStringLiteral("Eliminar producto"), text, QStringLiteral("Eliminar"), 460,
                                           QStringLiteral("ConfirmDeleteProduct"), QStringLiteral("ConfirmDelete")}),
                 self.data(), [self, id](bool yes) {
                   if (self && yes) self->form_->remove(id);
                 });
      },
      [self](const Failure& failure) {
        if (self) SnackBar::show(self, failure.message(), SnackBarKind::error);
      });
}

ProductDetailLoader::ProductDetailLoader(Scope& scope, AppRouter& router, const QString& productId, QWidget* parent)
    : QWidget(parent), scope_(scope), router_(router), productId_(productId) {
  setObjectName(QStringLiteral("ProductDetailLoader"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Every opening asks again: the product may have changed since the last one.
  scope.invalidate(productByIdProvider, productId);
  product_ = scope.read(productByIdProvider, productId);
  connect(product_.get(), &NotifierBase::changed, this, &ProductDetailLoader::render);
  render();
}

ProductDetailLoader::~ProductDetailLoader() { scope_.invalidate(productByIdProvider, productId_); }

void ProductDetailLoader::render() {
  auto* column = static_cast<QVBoxLayout*>(layout());
  if (shown_) {
    shown_->hide();
    shown_->deleteLater();
    shown_ = nullptr;
  }
  const auto& state = product_->state();
  if (state.isLoading()) {
    shown_ = new BusyIndicator(40, 4, this);
    column->addWidget(shown_, 1, Qt::AlignCenter);
    return;
  }
  if (!state.hasError() && state.value()) {
    shown_ = new ProductDetailPage(scope_, router_, *state.value(), this);
    column->addWidget(shown_, 1);
    return;
  }
  // Not found, or not loadable: the reason is not shown.
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("ProductNotFound"));
  auto* pageColumn = new QVBoxLayout(page);
  pageColumn->setContentsMargins(0, 0, 0, 0);
  titleBar(QStringLiteral("Producto"), router_, page, pageColumn);
  auto* view = new StockPlaceholder(QStringLiteral("<circle cx='10' cy='10' r='6' stroke='C' fill='none'/>"
                                                   "<path d='M15 15l6 6M4 4l12 12' stroke='C'/>"),
                                    QStringLiteral("No se encontró el producto"),
                                    QStringLiteral("Puede haber sido eliminado del catálogo."), page);
  view->addButton(QStringLiteral("Volver al catálogo"), [this] { leaveProductDetail(router_); });
  pageColumn->addWidget(view, 1);
  shown_ = page;
  column->addWidget(page, 1);
}

}  // namespace morvia
