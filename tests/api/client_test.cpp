// The client stubs over real gRPC on loopback, against the project's test server (TLS).
#include "api_test_support.h"
#include "core/grpc/client_channel.h"
#include "core/grpc/clients/auth_service_client.h"
#include "core/grpc/clients/store_service_client.h"
#include "core/grpc/clients/sync_service_client.h"
#include "core/grpc/grpc_error.h"
#include "grpc/grpc_test_server.h"
#include "platform/future.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>
#include "grpc/test_routes.h"

using namespace morvia;
using namespace morvia::test;
using namespace std::chrono_literals;

namespace {

using namespace test_routes;

// Runs the client stubs over real connections and checks what both ends see. A test first tells
// the server how to treat a route (reply, fail, hold or a handler of its own), then calls through
// a stub built on the shared channel. Unary results are awaited with outcomeOf, which turns a
// future into a value or a failure, and streams are gathered with collect, whose `done` flag marks
// the end. Failure codes are compared as plain gRPC status numbers, with 0 for success. The tests
// without the fixture check option merging and the method table and need no server.
class ClientTest : public ::testing::Test {
 protected:
  // Must be declared before the channel, whose initialiser uses it; members are also destroyed in
  // reverse, so the fixture lets go of the channel first.
  GrpcTestServer server;
  std::shared_ptr<ClientChannel> channel = server.channel();
};

// Records its name in "x-order" when the call is sent, after whatever ran before.
class TraceInterceptor final : public ClientInterceptor {
 public:
  explicit TraceInterceptor(std::string name) : name_(std::move(name)) {}
  // Leaves the caller's options alone and hands a merged copy to the next invoker. Its own
  // provider is merged last, so it runs after those already collected; with A before B in the list
  // the header grows to "...AB".
  Future<MessagePtr> interceptUnary(const MethodDescriptor& method, const google::protobuf::MessageLite& request,
                                     const CallOptions& options, const UnaryInvoker& next) const override {
    CallOptions own;
    // The name is copied into the lambda, which therefore does not depend on the interceptor still
    // being alive when the provider runs. It appends, so that earlier entries survive.
    own.metadataProviders.push_back([name = name_](CallMetadata& m) { m["x-order"] += name; });
    return next(method, request, options.mergedWith(own));
  }

 private:
  std::string name_;
};

sync::SyncEvent changed(const std::string& entity, int64_t version) {
  sync::SyncEvent e;
  e.mutable_entity_changed()->set_entity(entity);
  e.mutable_entity_changed()->set_version(version);
  return e;
}

TEST_F(ClientTest, TypedRequestsAndResponsesCrossTheWire) {
  // The answer is computed from the request, so "org-ana" and "tok" can come back only if the user
  // name and password reached the server intact.
  server.onUnary<auth::SignInRequest, auth::SignInResponse>(kSignIn, [](const auth::SignInRequest& r, const ReceivedCall&) {
    auth::SignInResponse response;
    response.set_org_id("org-" + r.username());
    response.set_session_token(r.password() == "secreto" ? "tok" : "");
    response.add_store_ids("s1");
    response.add_modules("catalog.products");
    return response;
  });
  auth::SignInRequest request;
  request.set_username("ana");
  request.set_password("secreto");
  auto got = outcomeOf(AuthServiceClient(channel).signIn(request));
  // gtest evaluates the streamed text only if the assertion fails, and outcomeOf has then stored a
  // failure, so the dereference is never reached without one.
  ASSERT_TRUE(got.value) << got.failure->detail().toStdString();
  EXPECT_EQ(got.value->org_id(), "org-ana");
  EXPECT_EQ(got.value->session_token(), "tok");
  EXPECT_EQ(got.value->modules(0), "catalog.products");
}

TEST_F(ClientTest, AUnaryCallNeedsExactlyOneResponse) {
  struct Case {
    const char* what;
    // Already serialized messages, written as they are, which lets a case send bytes that no
    // message type would produce.
    std::vector<std::string> responses;
    grpc::Status status;
    int code;
  };
  store::GetStoresByOrgResponse one;
  one.add_stores()->set_name("Centro");
  const std::string bytes = one.SerializeAsString();
  // Too few or too many responses count as 12 (UNIMPLEMENTED) and undecodable bytes as 13
  // (INTERNAL), although the server closed with OK. In the third row the server's own error, 9,
  // wins over the response that had already arrived.
  const std::vector<Case> cases{
      {"no response", {}, grpc::Status::OK, 12},
      {"two responses", {bytes, bytes}, grpc::Status::OK, 12},
      {"a response, then an error", {bytes}, grpc::Status(grpc::StatusCode::FAILED_PRECONDITION, "turno abierto"), 9},
      {"an undecodable response", {std::string("\x0f", 1)}, grpc::Status::OK, 13},
      {"one response", {bytes}, grpc::Status::OK, 0},
  };
  for (const auto& c : cases) {
    // The case is captured by value because the server keeps the handler beyond this line. Each
    // round replaces the handler of the round before.
    server.handle(kStores, [c](const std::shared_ptr<ServerCall>& call) {
      for (const auto& r : c.responses) call->writeBytes(r);
      call->finish(c.status);
    });
    auto got = outcomeOf(StoreServiceClient(channel).getStoresByOrg({}));
    EXPECT_EQ(got.code(), c.code) << c.what;
    if (c.code == 0) {
      ASSERT_TRUE(got.value) << c.what;
      EXPECT_EQ(got.value->stores(0).name(), "Centro");
    } else {
      ASSERT_TRUE(got.failure) << c.what;
      // Also holds for failures the client itself raises, so callers can treat them like a status
      // sent by the server.
      EXPECT_TRUE(GrpcError::isGrpcFailure(*got.failure)) << c.what;
    }
  }
}

TEST_F(ClientTest, AnErrorStatusReachesTheCallerWithItsCodeAndMessage) {
  server.fail(kStores, grpc::StatusCode::NOT_FOUND, "La tienda no existe.");
  auto got = outcomeOf(StoreServiceClient(channel).getStoresByOrg({}));
  ASSERT_TRUE(got.failure);
  EXPECT_EQ(got.failure->code(), 5);
  EXPECT_EQ(got.failure->message(), QStringLiteral("La tienda no existe."));
  // The detail names the route, so a logged failure can be traced to its call.
  EXPECT_TRUE(got.failure->detail().contains(QString::fromStdString(kStores)));

  // gRPC C++ gives an empty text for a missing message: both read as none.
  server.fail(kStores, grpc::StatusCode::UNAUTHENTICATED, "");
  // This time the exception is caught directly: the test needs the optional status message of
  // GrpcError, to tell a missing text from an empty one.
  auto future = StoreServiceClient(channel).getStoresByOrg({});
  ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }));
  try {
    // QFuture::waitForFinished rethrows the exception stored in the future, which brings control
    // to the catch below.
    future.waitForFinished();
    FAIL() << "the call should fail";
  } catch (const GrpcError& e) {
    EXPECT_EQ(e.statusCode(), 16);
    EXPECT_FALSE(e.statusMessage().has_value());
  }
}

TEST_F(ClientTest, OptionsMergeAndInterceptorsRunInListOrder) {
  CallOptions defaults;
  // "x-a" stands in the defaults alone and "x-b" in both sets, so one call shows that defaults are
  // kept and that they are overridden.
  defaults.metadata = {{"x-a", "default"}, {"x-b", "default"}};
  // Every provider in this test appends its letter to one entry, so the final text records the
  // order in which they ran; plain assignment would leave just the last.
  defaults.metadataProviders.push_back([](CallMetadata& m) { m["x-order"] += "d"; });
  CallOptions perCall;
  perCall.metadata = {{"x-b", "call"}};
  perCall.metadataProviders.push_back([](CallMetadata& m) { m["x-order"] += "c"; });
  server.reply(kSignOut, auth::SignOutResponse());

  AuthServiceClient client(channel, defaults,
                           {std::make_shared<TraceInterceptor>("A"), std::make_shared<TraceInterceptor>("B")});
  ASSERT_FALSE(outcomeOf(client.signOut({}, perCall)).failure);
  const auto call = server.callsTo(kSignOut).at(0);
  EXPECT_EQ(call.header("x-a"), "default");
  EXPECT_EQ(call.header("x-b"), "call") << "a per-call entry replaces the default of the same key";
  EXPECT_EQ(call.header("x-order"), "dcAB") << "default providers, per-call ones, then the interceptors in order";

  // A call without per-call options uses the defaults as they are.
  server.reply(kSignIn, auth::SignInResponse());
  ASSERT_FALSE(outcomeOf(client.signIn({})).failure);
  // Also shows that the merge for signOut worked on a copy: the client's defaults still hold
  // "default" and have not gained the "c" provider.
  EXPECT_EQ(server.callsTo(kSignIn).at(0).header("x-b"), "default");
  EXPECT_EQ(server.callsTo(kSignIn).at(0).header("x-order"), "dAB");
}

TEST(CallOptions, TheTimeOutOfTheLaterOptionsWinsWhenGiven) {
  CallOptions defaults;
  defaults.timeout = 1000ms;
  EXPECT_EQ(defaults.mergedWith(CallOptions()).timeout, 1000ms);
  CallOptions perCall;
  perCall.timeout = 5000ms;
  // The later value is the longer one here, so the rule is "the later wins" and not "the shorter
  // wins".
  EXPECT_EQ(defaults.mergedWith(perCall).timeout, 5000ms);
  EXPECT_FALSE(CallOptions().mergedWith(CallOptions()).timeout.has_value());
}

TEST_F(ClientTest, SignOutGivesUpAfterItsTimeOut) {
  // The server takes the call and never answers, so the client's own deadline has to end it, with
  // 4 (DEADLINE_EXCEEDED).
  server.hold(kSignOut);
  CallOptions options;
  options.timeout = 150ms;  // the caller's 5 s, shortened for the test
  options.metadata["x-session-token"] = "old";
  auto got = outcomeOf(AuthServiceClient(channel).signOut({}, options));
  EXPECT_EQ(got.code(), 4);
}

TEST_F(ClientTest, WithoutATimeOutACallLastsUntilTheServerEndsIt) {
  server.hold(kStores);
  auto future = StoreServiceClient(channel).getStoresByOrg({});
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  // Gives any early completion a chance to arrive before the check that the call is still pending.
  flushEvents();
  EXPECT_FALSE(future.isFinished());
  store::GetStoresByOrgResponse response;
  response.add_stores()->set_id("s9");
  server.openCalls().at(0)->write(response);
  server.openCalls().at(0)->finish();
  auto got = outcomeOf(future);
  ASSERT_TRUE(got.value);
  EXPECT_EQ(got.value->stores(0).id(), "s9");
}

TEST_F(ClientTest, StubsOpenNoConnectionUntilACallIsMade) {
  // The count of channels made belongs to the concrete RenewingChannel and not to the interface,
  // hence the cast; the assertion stops the test if another kind is in use.
  auto holder = std::dynamic_pointer_cast<RenewingChannel>(channel);
  ASSERT_TRUE(holder);
  AuthServiceClient auth(channel);
  SyncServiceClient sync(channel);
  // Two stubs exist at this point and neither has caused a channel to be made; the first call then
  // makes one.
  EXPECT_EQ(holder->channelsMade(), 0);
  server.reply(kSignIn, auth::SignInResponse());
  ASSERT_FALSE(outcomeOf(auth.signIn({})).failure);
  EXPECT_EQ(holder->channelsMade(), 1);
}

TEST_F(ClientTest, CallsOnAShutDownChannelFailAsUnavailable) {
  channel->shutdown();
  EXPECT_EQ(outcomeOf(AuthServiceClient(channel).signIn({})).code(), 14);
  // The stream has no future to fail, so the same refusal must come through its listener: first
  // the error, then the end.
  auto got = collect(SyncServiceClient(channel).watchChanges({}, CallOptions()));
  ASSERT_TRUE(waitUntil([&] { return got->done; }));
  ASSERT_TRUE(got->error);
  EXPECT_EQ(got->error->code(), 14);
  EXPECT_TRUE(server.calls().empty());
}

TEST_F(ClientTest, TheChangeStreamDeliversEventsInOrderThenItsEnd) {
  server.handle(kWatch, [](const std::shared_ptr<ServerCall>& call) {
    call->write(changed("products", 41));
    sync::SyncEvent task;
    task.mutable_task()->set_id(7);
    call->write(task);
    sync::SyncEvent beat;
    // Touching the field through its mutable accessor is enough to mark it as present, even though
    // the heartbeat carries no data.
    beat.mutable_heartbeat();
    call->write(beat);
    call->finish();
  });
  sync::WatchChangesRequest request;
  request.set_device_id("dev-1");
  auto got = collect(SyncServiceClient(channel).watchChanges(request, CallOptions()));
  // Waits for the end and not for a number of events, so an extra event would be caught by the
  // size check below.
  ASSERT_TRUE(waitUntil([&] { return got->done; }));
  EXPECT_FALSE(got->error);
  ASSERT_EQ(got->events.size(), 3u);
  EXPECT_EQ(got->events[0].entity_changed().version(), 41);
  EXPECT_TRUE(got->events[1].has_task());
  EXPECT_TRUE(got->events[2].has_heartbeat());
  EXPECT_EQ(server.callsTo(kWatch).at(0).request<sync::WatchChangesRequest>().device_id(), "dev-1");
}

TEST_F(ClientTest, AStreamErrorArrivesAsAnErrorThenTheEnd) {
  server.handle(kWatch, [](const std::shared_ptr<ServerCall>& call) {
    call->write(changed("brands", 3));
    call->finish(grpc::Status(grpc::StatusCode::UNAVAILABLE, "reiniciando"));
  });
  auto got = collect(SyncServiceClient(channel).watchChanges({}, CallOptions()));
  ASSERT_TRUE(waitUntil([&] { return got->done; }));
  // The event sent before the failure is not lost: it is delivered and the error follows.
  EXPECT_EQ(got->events.size(), 1u);
  ASSERT_TRUE(got->error);
  EXPECT_EQ(got->error->code(), 14);
  EXPECT_EQ(got->error->message(), QStringLiteral("reiniciando"));
}

TEST_F(ClientTest, CancellingTheStreamEndsTheCallAndDeliversNothingMore) {
  server.hold(kWatch);
  // Kept in a variable because cancel() is called on the stream itself, while the collector holds
  // the subscription.
  auto stream = SyncServiceClient(channel).watchChanges({}, CallOptions());
  auto got = collect(stream);
  // The stream must be open at the server before it is cancelled, otherwise there would be no
  // server side to see the cancellation.
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  auto serverSide = server.openCalls().at(0);
  stream.cancel();
  ASSERT_TRUE(waitUntil([&] { return serverSide->isCancelled(); }));
  // Written after the cancellation to provoke a late event; flushing then gives it the chance to
  // reach the listener, which must stay untouched.
  serverSide->write(changed("products", 1));
  flushEvents();
  EXPECT_TRUE(got->events.empty());
  EXPECT_FALSE(got->error);
  // A cancellation by the listener's own side is reported neither as an error nor as an end, so
  // code that cancels must not wait for the end to arrive.
  EXPECT_FALSE(got->done);
}

// The method table itself: no two rows share a wire path (the rows run through their
// clients in method_table_*_test.cpp).
#define MORVIA_TEST_PATH(pkg, Service, Method, Req, Resp, name, kind) MORVIA_API_PATH(pkg, Service, Method),

TEST(MethodTable, EveryPathIsUnique) {
  // The macro turns each row of the table into its path and a trailing comma, so the whole table
  // expands into this initialiser list and new rows are covered without a change here.
  const std::vector<std::string> paths{MORVIA_API_ALL(MORVIA_TEST_PATH)};
  // A set drops repeats, so a single shared path makes it one element smaller than the list.
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
}

}  // namespace
