// Client methods of the packages acteco to purchase, expanded from api_methods.h (the table is
// split in two files of about 70 methods each, which compile in parallel).
#include "core/grpc/clients/acteco_service_client.h"
#include "core/grpc/clients/auth_service_client.h"
#include "core/grpc/clients/brand_service_client.h"
#include "core/grpc/clients/category_service_client.h"
#include "core/grpc/clients/city_service_client.h"
#include "core/grpc/clients/commitment_service_client.h"
#include "core/grpc/clients/customer_service_client.h"
#include "core/grpc/clients/device_service_client.h"
#include "core/grpc/clients/dev_tools_service_client.h"
#include "core/grpc/clients/invoice_service_client.h"
#include "core/grpc/clients/notification_service_client.h"
#include "core/grpc/clients/organization_service_client.h"
#include "core/grpc/clients/parameters_service_client.h"
#include "core/grpc/clients/payment_kind_service_client.h"
#include "core/grpc/clients/price_list_service_client.h"
#include "core/grpc/clients/product_service_client.h"
#include "core/grpc/clients/promotion_service_client.h"
#include "core/grpc/clients/purchase_service_client.h"

namespace morvia {
// Each line hands MORVIA_CLIENT_DEFINE to a package's row table, the same table its client header
// expands with MORVIA_CLIENT_DECLARE inside the class, so a changed row reaches declaration and
// definition together. A member can be defined only after its class is complete, so a package
// added here needs its client header included above as well. The payment kind, price list,
// product, promotion and purchase tables are expanded the same way in their own .cpp files;
// ordinary non-inline members may be defined only once in a program, so link one expansion of a
// table, not both.
MORVIA_API_ACTECO(MORVIA_CLIENT_DEFINE)
MORVIA_API_AUTH(MORVIA_CLIENT_DEFINE)
MORVIA_API_BRAND(MORVIA_CLIENT_DEFINE)
MORVIA_API_CATEGORY(MORVIA_CLIENT_DEFINE)
MORVIA_API_CITY(MORVIA_CLIENT_DEFINE)
MORVIA_API_COMMITMENT(MORVIA_CLIENT_DEFINE)
MORVIA_API_CUSTOMER(MORVIA_CLIENT_DEFINE)
MORVIA_API_DEVICE(MORVIA_CLIENT_DEFINE)
MORVIA_API_DEVTOOLS(MORVIA_CLIENT_DEFINE)
MORVIA_API_INVOICE(MORVIA_CLIENT_DEFINE)
MORVIA_API_NOTIFICATION(MORVIA_CLIENT_DEFINE)
MORVIA_API_ORGANIZATION(MORVIA_CLIENT_DEFINE)
MORVIA_API_PARAMETERS(MORVIA_CLIENT_DEFINE)
MORVIA_API_PAYMENTKIND(MORVIA_CLIENT_DEFINE)
MORVIA_API_PRICELIST(MORVIA_CLIENT_DEFINE)
MORVIA_API_PRODUCT(MORVIA_CLIENT_DEFINE)
MORVIA_API_PROMOTION(MORVIA_CLIENT_DEFINE)
MORVIA_API_PURCHASE(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
