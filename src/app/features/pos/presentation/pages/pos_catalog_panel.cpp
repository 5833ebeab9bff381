/*
 * Feeds the catalogue widgets from shared notifiers: a change in the cart, the quick products, the
 * categories or the selection runs render(), which reads the current states afresh and pushes them
 * into the strip when narrow or the category bar and grid when wide. The chosen category's
 * products come from a separate notifier that followCategory() swaps, so that swap has to precede
 * the render. Adding a product is left to the callback handed to the strip and the grid.
 */
#include "features/pos/presentation/pages/pos_catalog_panel.h"

#include "database/daos/products_dao.h"
#include "domain/lookup_sources.h"
#include "features/pos/presentation/providers/pos_grid_providers.h"
#include "features/pos/presentation/providers/pos_notifier.h"
#include "features/pos/presentation/widgets/pos_input_bar.h"
#include "features/pos/presentation/widgets/pos_product_grid.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

QHash<QString, int64_t> posInCartCounts(const PosState& state) {
  QHash<QString, int64_t> counts;
  for (const auto& line : state.items) {
    // A line without a product has no id to count under, and a weighed line's quantity is no
    // number of units.
    if (!line.product || line.weightQty) continue;
    // A missing id starts at zero, so two lines of one product with 2 and 3 units give 5.
    counts[line.product->id] += line.quantity;
  }
  return counts;
}

PosCatalogPanel::PosCatalogPanel(Scope& scope, std::function<void(const ProductEntity&)> onAdd, QWidget* parent)
    : QWidget(parent),
      onAdd_(std::move(onAdd)),
      pos_(scope.read(posNotifierProvider)),
      quick_(scope.read(posQuickProductsProvider)),
      categories_(scope.read(posCategoriesProvider)),
      selected_(scope.read(posSelectedCategoryProvider)),
      productsByCategory_(scope.read(posCategoryProductsProvider)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);

  strip_ = new PosProductStrip(onAdd_, this);
  // The callback only records the choice; the panel reacts through the selection's changed signal
  // below.
  categoryBar_ = new PosCategoryBar([this](const std::optional<QString>& name) { selected_->select(name); }, this);
  productArea_ = new QWidget(this);
  auto* stack = new QStackedLayout(productArea_);
  grid_ = new PosProductGrid(onAdd_, scope.read(productImageSourceProvider), productArea_);
  empty_ = new QLabel(productArea_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  empty_->setProperty("muted", true);
  // A label's own margin: its contents margins are the frame's again at every style change.
  empty_->setMargin(24);
  stack->addWidget(grid_);
  stack->addWidget(empty_);
  column_->addWidget(strip_);
  barBox_ = new QWidget(this);
  auto* barRow = new QVBoxLayout(barBox_);
  // The bar keeps its own side margins, so its pill lines up with the code field.
  barRow->setContentsMargins(0, 0, 0, 12);
  barRow->addWidget(categoryBar_);
  column_->addWidget(barBox_);
  column_->addWidget(productArea_, 1);

  connect(pos_.get(), &NotifierBase::changed, this, [this] { render(); });
  connect(quick_.get(), &NotifierBase::changed, this, [this] { render(); });
  connect(categories_.get(), &NotifierBase::changed, this, [this] { render(); });
  // Follow first, then render: the other way round, the new category would be drawn with the
  // previous one's products.
  connect(selected_.get(), &NotifierBase::changed, this, [this] {
    followCategory(selected_->state());
    render();
  });
  // Picks up a category that was already selected before this panel existed.
  followCategory(selected_->state());
  // Also does the first render, so it needs the widgets and the followed category in place.
  setWide(false);
}

PosCatalogPanel::~PosCatalogPanel() = default;

// A null bar or one already here is left alone. Inserting takes the bar over from its former
// parent, and Qt hides a widget that changes parent, hence the show().
void PosCatalogPanel::setInputBar(PosInputBar* bar) {
  if (!bar || bar->parentWidget() == this) return;
  column_->insertWidget(0, bar);
  bar->show();
}

void PosCatalogPanel::followCategory(const std::optional<QString>& name) {
  // Dropping the pointer releases only this panel's share; a notifier kept alive elsewhere would
  // go on triggering renders. On the first call the connection is empty and this does nothing.
  disconnect(categoryConnection_);
  categoryProducts_.reset();
  if (!name) return;
  categoryProducts_ = productsByCategory_->forCategory(*name);
  categoryConnection_ = connect(categoryProducts_.get(), &NotifierBase::changed, this, [this] { render(); });
}

void PosCatalogPanel::setWide(bool wide) {
  wide_ = wide;
  strip_->setVisible(!wide);
  barBox_->setVisible(wide);
  productArea_->setVisible(wide);
  // Narrow, the panel takes only the height of its bar and strip; the cart takes the rest.
  setSizePolicy(QSizePolicy::Preferred, wide ? QSizePolicy::Expanding : QSizePolicy::Maximum);
  render();
}

// A selected name that is not in the loaded list, or a list with no value yet, gives nullopt, and
// render() then falls back to the quick products.
std::optional<QString> PosCatalogPanel::shownCategory() const {
  const auto& name = selected_->state();
  if (!name) return std::nullopt;
  const auto cats = categories_->state().valueOrNull().value_or(QList<db::RootCategory>{});
  for (const auto& c : cats)
    if (c.name == *name) return name;
  return std::nullopt;
}

void PosCatalogPanel::render() {
  const QList<ProductEntity> quick = quick_->state().valueOrNull().value_or(QList<ProductEntity>{});
  // Narrow, the bar and grid are not refreshed; setWide(true) renders again and brings them up to
  // date.
  if (!wide_) {
    strip_->setProducts(quick);
    strip_->setVisible(!quick.isEmpty());
    return;
  }
  const auto shown = shownCategory();
  categoryBar_->setCategories(categories_->state().valueOrNull().value_or(QList<db::RootCategory>{}), shown);
  QList<ProductEntity> products = quick;
  if (shown && categoryProducts_) products = categoryProducts_->state().valueOrNull().value_or(QList<ProductEntity>{});
  // The cast holds because the constructor gives productArea_ a QStackedLayout.
  auto* stack = static_cast<QStackedLayout*>(productArea_->layout());
  if (products.isEmpty()) {
    empty_->setText(selected_->state() ? QStringLiteral("No hay productos en esta categoría.")
                                       : QStringLiteral("Fija productos desde su ficha, o vende: los más vendidos "
                                                        "aparecerán acá."));
    stack->setCurrentWidget(empty_);
    return;
  }
  grid_->setProducts(products, posInCartCounts(pos_->state()));
  stack->setCurrentWidget(grid_);
}

}  // namespace morvia
