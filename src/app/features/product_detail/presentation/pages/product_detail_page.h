#pragma once
// A product of the catalogue in detail, at "/catalog/<id>": its data (the product form),
// its stock in this terminal's store (or a pack's availability) and its prices, with its
// deletion. The loader finds the product by id, locally or on the server.
#include "domain/catalog_entities.h"
#include "features/product_detail/domain/product_detail_rules.h"

#include <QtWidgets/QWidget>

#include <memory>

class QTabWidget;
class QToolButton;

namespace morvia {

class AppRouter;
class ProductByIdNotifier;
class ProductFormNotifier;
class Scope;

class ProductDetailPage : public QWidget {
  Q_OBJECT
 public:
  ProductDetailPage(Scope& scope, AppRouter& router, const ProductEntity& product, QWidget* parent = nullptr);
  ~ProductDetailPage() override;

  QTabWidget* tabs() const { return tabs_; }
  QToolButton* deleteButton() const { return delete_; }
  const ProductDetailPermissions& permissions() const { return permissions_; }
  void confirmDelete();

 private:
  void onFormState();

  Scope& scope_;
  AppRouter& router_;
  ProductEntity product_;
  ProductDetailPermissions permissions_;
  std::shared_ptr<ProductFormNotifier> form_;
  QTabWidget* tabs_ = nullptr;
  QToolButton* delete_ = nullptr;
};

class ProductDetailLoader : public QWidget {
  Q_OBJECT
 public:
  ProductDetailLoader(Scope& scope, AppRouter& router, const QString& productId, QWidget* parent = nullptr);
  ~ProductDetailLoader() override;

 private:
  void render();

  Scope& scope_;
  AppRouter& router_;
  QString productId_;
  std::shared_ptr<ProductByIdNotifier> product_;
  QWidget* shown_ = nullptr;
};

// Leaves the detail: back to what opened it, or to the catalogue when nothing did.
void leaveProductDetail(AppRouter& router);

}  // namespace morvia
