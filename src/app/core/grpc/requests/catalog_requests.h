#pragma once
// Requests of the product and category calls whose values are not simply the caller's.
#include "proto/category.pb.h"
#include "proto/product.pb.h"

#include <QtCore/QString>

namespace morvia::requests {

// Every level at once ("*"): the caller builds the tree from each category's parent.
category::ListCategoriesRequest listCategories();

struct ListProductsArgs {
  QString search{};
  int pageSize = 0;
};
// The first page, with the caller's search text and page size.
product::ListProductsRequest listProducts(const ListProductsArgs& args);

}  // namespace morvia::requests
