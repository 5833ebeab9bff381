#pragma once
// The quick products of the selling screen: on a wide page a category bar above a grid
// of product tiles, on a narrow one a strip of product chips. These views draw what
// they are given and report clicks; none of them takes the keyboard, so the code-entry
// field keeps it.
#include "domain/catalog_entities.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QGridLayout;
class QHBoxLayout;
class QScrollArea;

namespace morvia {

class ProductImageSource;
namespace db {
struct RootCategory;
}

// Columns and tile height of the grid for an available width: columns = round((W -
// 48) / 190) held within 1..5; tiles 1.2 times wider than high, at least 150 high.
struct PosGridMetrics {
  int columns = 1;
  double tileHeight = 150;
  friend bool operator==(const PosGridMetrics&, const PosGridMetrics&) = default;
};
PosGridMetrics posGridMetrics(double width);

// The green of the in-cart badge and border (the charge button's green).
inline QColor posInCartGreen() { return QColor(0x0E, 0x7A, 0x57); }

// One product tile: tinted by its category, with its picture (under a dark gradient)
// or a picture slot, its name and price, and at the top right the in-cart count (with a
// green border) or, for a pinned product, a pin.
class ProductCard : public QAbstractButton {
  Q_OBJECT
 public:
  ProductCard(ProductEntity product, int64_t inCartCount, std::shared_ptr<ProductImageSource> images = nullptr,
              QWidget* parent = nullptr);

  const ProductEntity& product() const { return product_; }
  int64_t inCartCount() const { return inCartCount_; }
  bool showsBadge() const { return inCartCount_ > 0; }
  bool showsPin() const { return inCartCount_ <= 0 && product_.isPinned; }
  bool hasPicture() const;
  QColor tint() const;
  // "$1.990" or, for a product sold by weight or volume, "$1.990 / kg".
  static QString priceText(const ProductEntity& product);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  ProductEntity product_;
  int64_t inCartCount_ = 0;
  QWidget* image_ = nullptr;
};

// The grid of tiles: 16 between tiles, margins 24 left, right and bottom, none on top;
// it scrolls vertically.
class PosProductGrid : public QWidget {
  Q_OBJECT
 public:
  explicit PosProductGrid(std::function<void(const ProductEntity&)> onAdd,
                          std::shared_ptr<ProductImageSource> images = nullptr, QWidget* parent = nullptr);

  // `inCartCounts`: product id -> units of that product's unit lines in the cart.
  void setProducts(const QList<ProductEntity>& products, const QHash<QString, int64_t>& inCartCounts);
  QList<ProductCard*> cards() const { return cards_; }
  PosGridMetrics metrics() const { return metrics_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  std::function<void(const ProductEntity&)> onAdd_;
  std::shared_ptr<ProductImageSource> images_;
  QScrollArea* scroll_ = nullptr;
  QWidget* host_ = nullptr;
  QList<ProductCard*> cards_;
  PosGridMetrics metrics_;
};

// A pill of the category bar: the label and, when given, the count after it.
class CategoryPill : public QAbstractButton {
  Q_OBJECT
 public:
  CategoryPill(const QString& label, std::optional<int64_t> count, bool selected, QWidget* parent = nullptr);
  const QString& label() const { return label_; }
  std::optional<int64_t> count() const { return count_; }
  // The count as the pill prints it, grouped ("125.001"); empty without one.
  QString countText() const;
  bool isSelected() const { return selected_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
  std::optional<int64_t> count_;
  bool selected_ = false;
};

// A rounded bar 52 high of horizontally scrolling pills: "Más vendidos" (selected when
// no category is) and one pill per category. A vertical wheel turn scrolls it sideways.
class PosCategoryBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 52;
  // The rounded background starts this far in from each side of the bar.
  static constexpr int kSideInset = 24;

  // `onSelect` gets the chosen category's name, or none for "Más vendidos".
  explicit PosCategoryBar(std::function<void(const std::optional<QString>&)> onSelect, QWidget* parent = nullptr);

  void setCategories(const QList<db::RootCategory>& categories, const std::optional<QString>& selected);
  QList<CategoryPill*> pills() const { return pills_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const std::optional<QString>&)> onSelect_;
  QScrollArea* scroll_ = nullptr;
  QWidget* row_ = nullptr;
  QHBoxLayout* rowLayout_ = nullptr;
  QList<CategoryPill*> pills_;
};

// The narrow page's strip: a horizontal list 52 high of outlined chips with the name
// and the price.
class PosProductStrip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 52;

  explicit PosProductStrip(std::function<void(const ProductEntity&)> onAdd, QWidget* parent = nullptr);
  void setProducts(const QList<ProductEntity>& products);
  QList<QAbstractButton*> chips() const { return chips_; }
  QScrollArea* scrollArea() const { return scroll_; }

 private:
  std::function<void(const ProductEntity&)> onAdd_;
  QScrollArea* scroll_ = nullptr;
  QWidget* row_ = nullptr;
  QHBoxLayout* rowLayout_ = nullptr;
  QList<QAbstractButton*> chips_;
};

}  // namespace morvia
