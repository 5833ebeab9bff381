#pragma once
// Requests of the product and category calls whose values are not simply the caller's.
#include "proto/category.pb.h"
#include "proto/product.pb.h"

#include <QtCore/QString>

#include <vector>

namespace morvia::requests {

// Every level at once ("*"): the caller builds the tree from each category's parent.
category::ListCategoriesRequest listCategories();

struct ListProductsArgs {
  QString search{};
  int pageSize = 0;
};
// The first page, with the caller's search text and page size.
product::ListProductsRequest listProducts(const ListProductsArgs& args);

struct ProductPackItemArgs {
  QString productId{};
  double quantity = 0;
};

// What the product form sends on a create and on an update, in full every time: a
// text the form does not have goes as an empty text, a missing least quantity as 0.
struct ProductFormArgs {
  QString sku{};
  QString name{};
  QString barcode{};
  qint64 unitPriceCents = 0;
  QString categoryId{};
  QString saleType{};
  QString priceUnit{};
  QString stockUnit{};
  double minSaleQty = 0;
  qint64 netPriceCents = 0;
  bool isTaxExempt = false;
  qint64 costCents = 0;
  bool isPack = false;
  std::vector<ProductPackItemArgs> packItems{};  // in form order
  QString imagePath{};
  QString saleUnit{};
  QString scalePlu{};
  bool isPinned = false;
  QString brandId{};
};

// The tax rate always goes as 0: the rate of a product is the server's, not the one the
// form split the net price with.
product::CreateProductRequest createProduct(const ProductFormArgs& args);

struct UpdateProductArgs {
  QString id{};
  bool active = true;
  ProductFormArgs fields{};
};
product::UpdateProductRequest updateProduct(const UpdateProductArgs& args);

}  // namespace morvia::requests
