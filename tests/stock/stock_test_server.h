/*
 * Tests derive from the fixture here to call the stock datasource over a real channel, then read
 * back what the server received.
 */
#pragma once
// The loopback test server with the stock service's path and one client over it.
#include "core/session/api_clients.h"
#include "features/stock/data/stock_grpc_datasource.h"
#include "grpc/grpc_test_server.h"
#include "proto/stock.pb.h"

#include <gtest/gtest.h>

namespace morvia::test {

inline std::string stockPath(const std::string& method) { return "/stock.StockService/" + method; }

inline stock::Location locationMessage(const std::string& id, const std::string& name, const std::string& code,
                                       bool active = true, int sortOrder = 0) {
  stock::Location l;
  l.set_id(id);
  l.set_store_id("st1");
  l.set_name(name);
  l.set_code(code);
  l.set_type("warehouse");
  l.set_active(active);
  l.set_sort_order(sortOrder);
  return l;
}

class StockServerTest : public ::testing::Test {
 protected:
  // EXPECT_FALSE doesn't stop the test, so a call that never arrived gives an empty request
  // instead of reading past the list.
  template <class Request>
  Request lastRequest(const std::string& method) const {
    const auto calls = server.callsTo(stockPath(method));
    EXPECT_FALSE(calls.empty()) << method << " was never called";
    return calls.empty() ? Request() : calls.back().template request<Request>();
  }

  // Must stay declared before the client: members are initialised in order, and the client's
  // channel comes from this server.
  GrpcTestServer server;
  std::shared_ptr<StockGrpcDatasource> client =
      std::make_shared<StockGrpcDatasource>(std::make_shared<ApiClients>(server.channel(), InterceptorList{}));
};

}  // namespace morvia::test
