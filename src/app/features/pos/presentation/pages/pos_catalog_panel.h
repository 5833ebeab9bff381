#pragma once
// The catalogue side of the selling screen: the code field and, on a narrow screen, a
// strip of quick products; on a wide one, the category bar over a grid of the quick
// products or of the chosen category's products, each tile with its units in the cart.
#include "core/providers/scope.h"
#include "domain/catalog_entities.h"
#include "features/pos/domain/pos_state.h"
#include "features/pos/presentation/providers/pos_grid_providers.h"

#include <QtCore/QHash>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace morvia {

class PosCategoryBar;
class PosInputBar;
class PosNotifier;
class PosProductGrid;
class PosProductStrip;

// Units of each product in the cart, counting unit lines only.
QHash<QString, int64_t> posInCartCounts(const PosState& state);

class PosCatalogPanel : public QWidget {
  Q_OBJECT
 public:
  PosCatalogPanel(Scope& scope, std::function<void(const ProductEntity&)> onAdd, QWidget* parent = nullptr);
  ~PosCatalogPanel() override;

  // The code field's bar is owned by the screen and lent to whichever layout shows it.
  void setInputBar(PosInputBar* bar);
  void setWide(bool wide);
  bool isWide() const { return wide_; }

  PosCategoryBar* categoryBar() const { return categoryBar_; }
  PosProductGrid* grid() const { return grid_; }
  PosProductStrip* strip() const { return strip_; }
  QLabel* emptyLabel() const { return empty_; }
  // The category whose products are shown, when the selection names an existing one.
  std::optional<QString> shownCategory() const;

 private:
  void render();
  void followCategory(const std::optional<QString>& name);

  std::function<void(const ProductEntity&)> onAdd_;
  std::shared_ptr<PosNotifier> pos_;
  std::shared_ptr<PosQuickProductsNotifier> quick_;
  std::shared_ptr<PosCategoriesNotifier> categories_;
  std::shared_ptr<PosSelectedCategoryNotifier> selected_;
  std::shared_ptr<PosCategoryProducts> productsByCategory_;
  std::shared_ptr<PosCategoryProductsNotifier> categoryProducts_;
  QMetaObject::Connection categoryConnection_;
  bool wide_ = false;
  QVBoxLayout* column_ = nullptr;
  PosCategoryBar* categoryBar_ = nullptr;
  PosProductGrid* grid_ = nullptr;
  PosProductStrip* strip_ = nullptr;
  QLabel* empty_ = nullptr;
  QWidget* barBox_ = nullptr;
  QWidget* productArea_ = nullptr;
};

}  // namespace morvia
