#pragma once
// The catalogue's server messages and its entities, both ways. An empty text from the
// server becomes an absent value; an absent value goes to the server as the empty text.
#include "features/catalog/domain/catalog_records.h"

namespace morvia {

struct ServiceFields;

namespace product {
class ProductItem;
class ListProductsResponse;
}  // namespace product
namespace category {
class CategoryItem;
}
namespace servicecatalog {
class ServiceItem;
class ListServicesResponse;
}  // namespace servicecatalog
namespace brand {
class BrandItem;
}
namespace requests {
struct ProductFormArgs;
struct ServiceFormArgs;
}  // namespace requests

// The category wherever one arrives (a list, a write's answer, inside a product or a
// service); the organisation id is dropped.
CategoryEntity categoryFromMessage(const category::CategoryItem& item);
// Units default to "unit", a least quantity that is not above 0 is absent, and the
// category is mapped only when the message carries one.
ProductEntity productFromMessage(const product::ProductItem& item);
// The answer's products and total; a page size below 1 reads as 50.
ProductListing productListingFrom(const product::ListProductsResponse& answer);
// An empty pricing mode reads as "fixed"; a least duration not above 0 is absent.
ServiceEntity serviceFromMessage(const servicecatalog::ServiceItem& item);
ServiceListing serviceListingFrom(const servicecatalog::ListServicesResponse& answer);
BrandEntity brandFromMessage(const brand::BrandItem& item);

// What a product write sends: every field, an absent text as "" and an absent least
// quantity as 0 (the tax rate always goes as 0).
requests::ProductFormArgs productFormArgs(const ProductEntity& product);
requests::ServiceFormArgs serviceFormArgs(const ServiceFields& fields);

}  // namespace morvia
