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

class ProductImage;
class ProductImageSource;

class TappableCard : public QFrame {
  Q_OBJECT
 public:
  TappableCard(std::function<void()> onTap, QWidget* parent);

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
  ProductImage* image() const { return image_; }
  // The picture stays square as the tile's width changes.
  void setTileSize(int width, int height);

 private:
  ProductImage* image_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* price_ = nullptr;
  QSize tileSize_;  // the size the texts were fitted to
};

}  // namespace morvia
