#pragma once
// A product in the catalogue: the list row (`CatalogProductCard`; the counter has a
// ProductCard of its own) and the grid tile
// (`ProductGridCard`). Both are wholly clickable and run the tap action they are given.
#include "domain/catalog_entities.h"

#include <QtWidgets/QFrame>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace morvia {

class ElidedLabel;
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

 private:
  void fitTexts();
  ProductImage* image_ = nullptr;
  ElidedLabel* brand_ = nullptr;
  QLabel* name_ = nullptr;
  ElidedLabel* category_ = nullptr;  // hidden for a product without a category
  QLabel* price_ = nullptr;
  QSize tileSize_;  // the size the texts were fitted to
};

}  // namespace morvia
