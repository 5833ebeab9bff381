#pragma once
// Runs rows of the API's method table (core/grpc/api_methods.h) through their clients
// against the loopback test server. The table is split over a few files, each including
// only the clients of its rows, so that they compile in parallel.
#include "api_test_support.h"
#include "core/grpc/client_channel.h"
#include "core/grpc/clients/client_macros.h"
#include "grpc/grpc_test_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvia::test {

class MethodTableTest : public ::testing::Test {
 protected:
  // The paths the server received, in order.
  std::vector<std::string> received() const {
    std::vector<std::string> paths;
    for (const auto& call : server.calls()) paths.push_back(call.path);
    return paths;
  }

  GrpcTestServer server;
  std::shared_ptr<ClientChannel> channel = server.channel();
};

// Untyped waits keep the table quick to compile.
inline bool fails(QFuture<void> call) {
  if (!waitUntil([&] { return call.isFinished(); })) return true;
  try {
    call.waitForFinished();
  } catch (...) {
    return true;
  }
  return false;
}

}  // namespace morvia::test

#define MORVIA_TEST_CALL_Unary(client, pkg, Req, name) fails(QFuture<void>(client.name(pkg::Req())))
#define MORVIA_TEST_CALL_UnaryWithOptions(client, pkg, Req, name) \
  fails(QFuture<void>(client.name(pkg::Req(), CallOptions())))
#define MORVIA_TEST_CALL_ServerStream(client, pkg, Req, name)  \
  [&] {                                                         \
    auto got = collect(client.name(pkg::Req(), CallOptions())); \
    waitUntil([&] { return got->done; });                       \
    return got->error.has_value() || got->events.size() != 1;   \
  }()
// One row: the server answers the row's path with an empty response, the client's
// method must reach exactly that path and succeed.
#define MORVIA_TEST_ROW(pkg, Service, Method, Req, Resp, name, kind)                        \
  {                                                                                         \
    const std::string path = MORVIA_API_PATH(pkg, Service, Method);                         \
    paths.push_back(path);                                                                  \
    server.reply(path, pkg::Resp());                                                        \
    const bool failed = MORVIA_TEST_CALL_##kind(Service##Client(channel), pkg, Req, name); \
    EXPECT_FALSE(failed) << path;                                                           \
  }
