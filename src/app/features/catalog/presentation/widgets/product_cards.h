#pragma once
// A product in the catalogue: the list row (`CatalogProductCard`; the counter has a
// ProductCard of its own) and the grid tile
// (`ProductGridCard`). Both are wholly clickable and run the tap action they are given.
#include "domain/catalog_entities.h"

#include <QtGui/QFont>
#include <QtWidgets/QFrame>

#include <array>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace morvia {

class ProductImage;
class ProductImageSource;

class TappableCard : public QFrame {
  Q_OBJECT
 public:
  TappableCard(std::function<void()> onTap, QWidget* parent);
  void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::function<void()> onTap_;
};

class CatalogProductCard : public TappableCard {
  Q_OBJECT
 public:
  static constexpr int kHeight = 96;
  CatalogProductCard(const ProductEntity& product, const std::optional<QString>& categoryPath, std::function<void()> onTap,
              std::shared_ptr<ProductImageSource> images = nullptr, QWidget* parent = nullptr);
  ProductImage* image() const { return image_; }

 private:
  ProductImage* image_ = nullptr;
};

// The grid tile paints its texts itself under its picture: a screen of tiles is made in
// one turn, and a label each for the brand, name, category and price (each built, styled
// and laid out) cost that turn three times what the tile's own painting does.
class ProductGridCard : public TappableCard {
  Q_OBJECT
 public:
  ProductGridCard(const ProductEntity& product, const std::optional<QString>& categoryPath, std::function<void()> onTap,
                  std::shared_ptr<ProductImageSource> images = nullptr, QWidget* parent = nullptr);
  // The tile shows another product: its texts, picture and tap change, its widgets stay
  // (a search shows new products in the tiles of the previous ones).
  void showProduct(const ProductEntity& product, const std::optional<QString>& categoryPath, std::function<void()> onTap);
  ProductImage* image() const { return image_; }
  // The picture stays square as the tile's width changes.
  void setTileSize(int width, int height);

  enum class Part { brand, name, category, price };
  // A text of the tile: the whole of it (its tool tip), the lines painted (empty when it
  // shows none), where, and in which font.
  struct Text {
    QString whole;
    QString shown;
    QFont font;
    QRect box;
  };
  const Text& text(Part part) const { return texts_[static_cast<int>(part)]; }
  // The colour `part` is painted in, from the theme the tile is shown in.
  QColor colour(Part part) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void setTexts(const ProductEntity& product, const std::optional<QString>& categoryPath);
  void fitTexts();
  Text& textOf(Part part) { return texts_[static_cast<int>(part)]; }
  ProductImage* image_ = nullptr;
  std::array<Text, 4> texts_;
  QSize tileSize_;  // the size the texts were fitted to
};

}  // namespace morvia
