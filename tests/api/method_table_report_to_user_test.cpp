// The rows of the method table report to user, each through its client.
#include "method_table_test_support.h"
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

using namespace morvia;
using namespace morvia::test;

// Covers the ten services from report to user in the same way: the rows fill the list of expected
// paths while the server records the calls it really got. A failing row reports its own path and
// the run goes on, so one run shows each broken row. The final comparison then catches stray,
// repeated or reordered calls.
TEST_F(MethodTableTest, EveryMethodFromReportToUserReachesItsPath) {
  std::vector<std::string> paths;
  MORVIA_API_REPORT(MORVIA_TEST_ROW)
  MORVIA_API_SALE(MORVIA_TEST_ROW)
  MORVIA_API_SERVICECATALOG(MORVIA_TEST_ROW)
  MORVIA_API_SHIFT(MORVIA_TEST_ROW)
  MORVIA_API_SII(MORVIA_TEST_ROW)
  MORVIA_API_STOCK(MORVIA_TEST_ROW)
  MORVIA_API_STORE(MORVIA_TEST_ROW)
  MORVIA_API_SUPPLIER(MORVIA_TEST_ROW)
  MORVIA_API_SYNC(MORVIA_TEST_ROW)
  MORVIA_API_USER(MORVIA_TEST_ROW)
  EXPECT_EQ(received(), paths);
}
