// Client methods of the packages report to user, expanded from api_methods.h (the table is
// split in two files of about 70 methods each, which compile in parallel).
#include "core/grpc/clients/report_service_client.h"
#include "core/grpc/clients/sale_service_client.h"
#include "core/grpc/clients/service_catalog_service_client.h"
#include "core/grpc/clients/shift_service_client.h"
#include "core/grpc/clients/sii_service_client.h"
#include "core/grpc/clients/stock_service_client.h"
#include "core/grpc/clients/store_service_client.h"
#include "core/grpc/clients/supplier_service_client.h"
#include "core/grpc/clients/sync_service_client.h"
#include "core/grpc/clients/user_service_client.h"

namespace morvia {
MORVIA_API_REPORT(MORVIA_CLIENT_DEFINE)
MORVIA_API_SALE(MORVIA_CLIENT_DEFINE)
MORVIA_API_SERVICECATALOG(MORVIA_CLIENT_DEFINE)
MORVIA_API_SHIFT(MORVIA_CLIENT_DEFINE)
MORVIA_API_SII(MORVIA_CLIENT_DEFINE)
MORVIA_API_STOCK(MORVIA_CLIENT_DEFINE)
MORVIA_API_STORE(MORVIA_CLIENT_DEFINE)
MORVIA_API_SUPPLIER(MORVIA_CLIENT_DEFINE)
MORVIA_API_SYNC(MORVIA_CLIENT_DEFINE)
MORVIA_API_USER(MORVIA_CLIENT_DEFINE)
}  // namespace morvia
