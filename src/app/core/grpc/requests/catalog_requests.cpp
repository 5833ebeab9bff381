/*
 * Builds the protobuf requests for listing categories and for listing, creating and updating
 * products. Each function fills a new message from plain arguments and returns it by value;
 * nothing is sent or validated here. Create and update share one template, so a form field added
 * there reaches both.
 */
#include "core/grpc/requests/catalog_requests.h"

namespace morvia::requests {

namespace {

// Create and update carry the same form fields under different tags.
template <class Request>
void fillProductForm(Request& r, const ProductFormArgs& a) {
  r.set_sku(a.sku.toStdString());
  r.set_name(a.name.toStdString());
  r.set_barcode(a.barcode.toStdString());
  r.set_unit_price_cents(a.unitPriceCents);
  // A constant, not taken from the form, for create and update alike.
  r.set_tax_rate_pct(0);
  r.set_category_id(a.categoryId.toStdString());
  r.set_sale_type(a.saleType.toStdString());
  r.set_price_unit(a.priceUnit.toStdString());
  r.set_stock_unit(a.stockUnit.toStdString());
  r.set_min_sale_qty(a.minSaleQty);
  r.set_net_price_cents(a.netPriceCents);
  r.set_is_tax_exempt(a.isTaxExempt);
  r.set_cost_cents(a.costCents);
  r.set_is_pack(a.isPack);
  // Items are copied in order even when isPack is false; `r` owns each added entry.
  for (const ProductPackItemArgs& item : a.packItems) {
    product::ProductPackItem* out = r.add_pack_items();
    out->set_product_id(item.productId.toStdString());
    out->set_quantity(item.quantity);
  }
  r.set_image_path(a.imagePath.toStdString());
  r.set_sale_unit(a.saleUnit.toStdString());
  r.set_scale_plu(a.scalePlu.toStdString());
  r.set_is_pinned(a.isPinned);
  r.set_brand_id(a.brandId.toStdString());
}

}  // namespace

category::ListCategoriesRequest listCategories() {
  category::ListCategoriesRequest r;
  r.set_parent_id("*");
  return r;
}

product::ListProductsRequest listProducts(const ListProductsArgs& args) {
  product::ListProductsRequest r;
  r.set_search(args.search.toStdString());
  // Fixed at the first page, so a caller gets more rows only through a larger pageSize, which is
  // passed on unchecked.
  r.set_page(1);
  r.set_page_size(args.pageSize);
  return r;
}

product::CreateProductRequest createProduct(const ProductFormArgs& args) {
  product::CreateProductRequest r;
  fillProductForm(r, args);
  return r;
}

product::UpdateProductRequest updateProduct(const UpdateProductArgs& args) {
  product::UpdateProductRequest r;
  r.set_id(args.id.toStdString());
  // Only an update sets this; createProduct leaves the flag alone.
  r.set_active(args.active);
  fillProductForm(r, args.fields);
  return r;
}

}  // namespace morvia::requests
