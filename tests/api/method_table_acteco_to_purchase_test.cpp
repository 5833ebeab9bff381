// The rows of the method table acteco to purchase, each through its client.
#include "method_table_test_support.h"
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

using namespace morvia;
using namespace morvia::test;

// Runs the method table rows of eighteen services, acteco to purchase, against the fixture's
// loopback server. Each row queues an empty response under its path, calls the client method
// through the shared channel and waits for it to finish before the next row starts. The closing
// comparison therefore checks order and count as well as names: a call sent twice or to a
// different path makes the two lists differ.
TEST_F(MethodTableTest, EveryMethodFromActecoToPurchaseReachesItsPath) {
  // The name is fixed by MORVIA_TEST_ROW, which pushes each row's path onto a local called paths.
  std::vector<std::string> paths;
  // The row macro builds Service##Client from the table, so the client header of each service
  // listed here must be included above.
  MORVIA_API_ACTECO(MORVIA_TEST_ROW)
  MORVIA_API_AUTH(MORVIA_TEST_ROW)
  MORVIA_API_BRAND(MORVIA_TEST_ROW)
  MORVIA_API_CATEGORY(MORVIA_TEST_ROW)
  MORVIA_API_CITY(MORVIA_TEST_ROW)
  MORVIA_API_COMMITMENT(MORVIA_TEST_ROW)
  MORVIA_API_CUSTOMER(MORVIA_TEST_ROW)
  MORVIA_API_DEVICE(MORVIA_TEST_ROW)
  MORVIA_API_DEVTOOLS(MORVIA_TEST_ROW)
  MORVIA_API_INVOICE(MORVIA_TEST_ROW)
  MORVIA_API_NOTIFICATION(MORVIA_TEST_ROW)
  MORVIA_API_ORGANIZATION(MORVIA_TEST_ROW)
  MORVIA_API_PARAMETERS(MORVIA_TEST_ROW)
  MORVIA_API_PAYMENTKIND(MORVIA_TEST_ROW)
  MORVIA_API_PRICELIST(MORVIA_TEST_ROW)
  MORVIA_API_PRODUCT(MORVIA_TEST_ROW)
  MORVIA_API_PROMOTION(MORVIA_TEST_ROW)
  MORVIA_API_PURCHASE(MORVIA_TEST_ROW)
  EXPECT_EQ(received(), paths);
}
