#include "core/grpc/requests/catalog_requests.h"

namespace morvia::requests {

category::ListCategoriesRequest listCategories() {
  category::ListCategoriesRequest r;
  r.set_parent_id("*");
  return r;
}

product::ListProductsRequest listProducts(const ListProductsArgs& args) {
  product::ListProductsRequest r;
  r.set_search(args.search.toStdString());
  r.set_page(1);
  r.set_page_size(args.pageSize);
  return r;
}

}  // namespace morvia::requests
