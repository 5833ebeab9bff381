// Row records, change sets and descriptors: the catalogue, promotions and sales.
#include "database/tables/record_definitions.h"

// Instantiates the record definitions for thirteen of the 26 tables, one macro line each. The
// arguments are the descriptor getter, the stem that schema.h extends with Companion and Table,
// and the row record: Products goes with ProductsCompanion, ProductsTable and Product. They must
// match the names in the table declarations.
MORVIA_DB_DEFINE_RECORDS(products, Products, Product)
MORVIA_DB_DEFINE_RECORDS(productPackItems, ProductPackItems, ProductPackItem)
MORVIA_DB_DEFINE_RECORDS(services, Services, Service)
MORVIA_DB_DEFINE_RECORDS(brands, Brands, Brand)
MORVIA_DB_DEFINE_RECORDS(priceListItems, PriceListItems, PriceListItem)
MORVIA_DB_DEFINE_RECORDS(promotions, Promotions, Promotion)
MORVIA_DB_DEFINE_RECORDS(promotionRules, PromotionRules, PromotionRule)
MORVIA_DB_DEFINE_RECORDS(promotionTargets, PromotionTargets, PromotionTarget)
MORVIA_DB_DEFINE_RECORDS(localSales, LocalSales, LocalSale)
MORVIA_DB_DEFINE_RECORDS(localSalePromotions, LocalSalePromotions, LocalSalePromotion)
MORVIA_DB_DEFINE_RECORDS(localSaleItems, LocalSaleItems, LocalSaleItem)
MORVIA_DB_DEFINE_RECORDS(localSalePromotionItems, LocalSalePromotionItems, LocalSalePromotionItem)
MORVIA_DB_DEFINE_RECORDS(localPayments, LocalPayments, LocalPayment)
