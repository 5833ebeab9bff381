#pragma once
// Server messages and paths of the replicated-entity pulls, for the tests and the
// benchmark that serve them from the gRPC test server.
#include "proto/product.pb.h"

#include <string>

namespace morvia::test {

inline const std::string kBrandsSyncPath = "/brand.BrandService/GetBrandsSync";
inline const std::string kProductsSyncPath = "/product.ProductService/GetProductsSync";
inline const std::string kServicesSyncPath = "/servicecatalog.ServiceCatalogService/GetServicesSync";
inline const std::string kCustomersSyncPath = "/customer.CustomerService/GetCustomersSync";
inline const std::string kPromotionsSyncPath = "/promotion.PromotionService/GetPromotionsSync";
inline const std::string kPriceListSyncPath = "/pricelist.PriceListService/GetPriceListSync";

// A product of organisation `orgId` with a SKU and price made from its number.
product::ProductItem syncProduct(const std::string& id, const std::string& updatedAt,
                                 const std::string& orgId = "org-1", int number = 1);
// `count` products "p-0" .. numbered, each updated one second after the previous one.
product::ListProductsResponse syncProducts(int count, const std::string& orgId = "org-1");

}  // namespace morvia::test
