// ApiKeyInterceptor over real calls: the metadata it adds and the sessions it reports.
#include "api_test_support.h"
#include "core/grpc/api_key_interceptor.h"
#include "core/grpc/clients/auth_service_client.h"
#include "core/grpc/clients/store_service_client.h"
#include "core/grpc/clients/sync_service_client.h"
#include "core/session/session_local_datasource.h"
#include "grpc/grpc_test_server.h"
#include "test_preferences.h"

#include <gtest/gtest.h>
#include "grpc/test_routes.h"

using namespace morvia;
using namespace morvia::test;

namespace {

using namespace test_routes;
const QString kApiKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// Only the token varies between tests, since it is the part of the session that travels with a
// call and is reported when rejected.
AuthSession sessionWithToken(const QString& token) {
  AuthSession s;
  s.orgId = QStringLiteral("org-1");
  s.sessionToken = token;
  s.userId = QStringLiteral("user-1");
  return s;
}

// Each test gets its own server, preferences, session store and rejection stream. The members
// depend on their order: the channel is built from the server and the session store reads the
// preferences, so both must come after what they use and are destroyed before it.
class InterceptorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reported tokens are collected in the order they arrive. Tests flush or wait for events
    // before they read the list, as a report need not have been delivered when the call returns.
    subscription = rejections->stream().listen(nullptr, [this](const QString& token) { rejected << token; });
  }
  // The listener writes to a member of the fixture, so it is cancelled while that member still
  // exists.
  void TearDown() override { subscription.cancel(); }

  // Every client gets a new interceptor, but all of them share the session store and the rejection
  // stream. A session saved in the middle of a test is therefore seen by the next call.
  InterceptorList interceptors() const { return {std::make_shared<ApiKeyInterceptor>(sessions, rejections, kApiKey)}; }

  std::shared_ptr<StreamController<QString>> rejections = std::make_shared<StreamController<QString>>();
  StoreServiceClient stores() const { return StoreServiceClient(channel, CallOptions(), interceptors()); }

  GrpcTestServer server;
  std::shared_ptr<ClientChannel> channel = server.channel();
  TestPreferences preferences;
  // The store receives a function that gives the preferences, not the preferences themselves. A
  // later test uses this to supply a store that has none.
  std::shared_ptr<SessionLocalDatasource> sessions =
      std::make_shared<SessionLocalDatasource>([this] { return &preferences; });
  QStringList rejected;
  Subscription subscription;
};

TEST_F(InterceptorTest, EveryCallCarriesTheApiKeyAndTheStoredSessionsToken) {
  server.reply(kStores, store::GetStoresByOrgResponse());
  ASSERT_FALSE(outcomeOf(stores().getStoresByOrg({})).failure);
  auto call = server.calls().back();
  EXPECT_EQ(call.header("x-api-key"), kApiKey.toStdString());
  // Without a session the header is left out altogether and the call still goes ahead, which
  // sign-in depends on.
  EXPECT_FALSE(call.header("x-session-token")) << "no session stored";

  sessions->save(sessionWithToken(QStringLiteral("tok-1")));
  // The caller's own entries of the same keys are replaced.
  CallOptions own;
  own.metadata = {{"x-api-key", "mine"}, {"x-session-token", "mine"}, {"x-other", "kept"}};
  StoreServiceClient client(channel, own, interceptors());
  ASSERT_FALSE(outcomeOf(client.getStoresByOrg({})).failure);
  call = server.calls().back();
  EXPECT_EQ(call.header("x-api-key"), kApiKey.toStdString());
  EXPECT_EQ(call.header("x-session-token"), "tok-1");
  EXPECT_EQ(call.header("x-other"), "kept");
  // gRPC metadata may hold the same key several times, so reading one value would not reveal a
  // second. The count shows that the caller's entry was replaced and not joined by another.
  EXPECT_EQ(call.metadata.count("x-session-token"), 1u);

  sync::WatchChangesRequest watch;
  server.reply(kWatch, sync::SyncEvent());
  auto events = collect(SyncServiceClient(channel, CallOptions(), interceptors()).watchChanges(watch, CallOptions()));
  // The server's one event and the end of the stream arrive asynchronously; the recorded call is
  // read once the stream is over.
  ASSERT_TRUE(waitUntil([&] { return events->done; }));
  EXPECT_EQ(server.calls().back().header("x-session-token"), "tok-1") << "the stream carries the same metadata";
}

// Both calls pass the same options, so the stored session is the only thing that differs. A
// caller's token survives when there is nothing to replace it with, which is why the session must
// be cleared before the old token is signed out.
TEST_F(InterceptorTest, SignOutSendsItsOwnTokenOnlyWhenNoSessionIsStored) {
  server.reply(kSignOut, auth::SignOutResponse());
  CallOptions ending;
  ending.metadata["x-session-token"] = "ending";
  ending.timeout = std::chrono::milliseconds(5000);
  AuthServiceClient auth(channel, CallOptions(), interceptors());

  // The root view clears the session first, then signs the old token out.
  ASSERT_FALSE(outcomeOf(auth.signOut({}, ending)).failure);
  EXPECT_EQ(server.calls().back().header("x-session-token"), "ending");

  // Were a session still stored, its token would replace the one being ended.
  sessions->save(sessionWithToken(QStringLiteral("current")));
  ASSERT_FALSE(outcomeOf(auth.signOut({}, ending)).failure);
  EXPECT_EQ(server.calls().back().header("x-session-token"), "current");
}

TEST_F(InterceptorTest, OnlyASessionRejectionOfANonPublicUnaryCallIsReported) {
  struct Case {
    const char* what;
    std::string path;
    grpc::StatusCode code;
    std::string message;
    bool sessionStored;
    bool reported;
  };
  // A report needs four things at once: code 16, the lower-case word "session" in the message, a
  // method that is not public, and a token carried by the call. The first row has them all, and
  // each later row lacks exactly one.
  const std::vector<Case> cases{
      {"16 about the session", kStores, grpc::StatusCode::UNAUTHENTICATED, "invalid session token", true, true},
      {"the word with a capital S", kStores, grpc::StatusCode::UNAUTHENTICATED, "Session expired", true, false},
      {"16 without the word", kStores, grpc::StatusCode::UNAUTHENTICATED, "bad credentials", true, false},
      {"16 without a message", kStores, grpc::StatusCode::UNAUTHENTICATED, "", true, false},
      {"another code", kStores, grpc::StatusCode::PERMISSION_DENIED, "session", true, false},
      {"a public method", kSignIn, grpc::StatusCode::UNAUTHENTICATED, "session", true, false},
      {"no token carried", kStores, grpc::StatusCode::UNAUTHENTICATED, "session", false, false},
  };
  for (const auto& c : cases) {
    // The list is compared as a whole below, so a token left from an earlier row would spoil the
    // result.
    rejected.clear();
    // The session store outlives each row, so a row without a session has to clear what the
    // previous one saved.
    if (c.sessionStored) sessions->save(sessionWithToken(QStringLiteral("tok-9")));
    else sessions->clear();
    server.fail(c.path, c.code, c.message);
    auto got = c.path == kSignIn ? outcomeOf(AuthServiceClient(channel, CallOptions(), interceptors()).signIn({})).failure
                                 : outcomeOf(stores().getStoresByOrg({})).failure;
    ASSERT_TRUE(got) << c.what;
    EXPECT_EQ(got->code(), static_cast<int>(c.code)) << "the caller gets the result unchanged: " << c.what;
    // Pending reports are delivered before the comparison. Without this, the rows that expect none
    // would pass even if one were on its way.
    flushEvents();
    EXPECT_EQ(rejected, c.reported ? QStringList{QStringLiteral("tok-9")} : QStringList{}) << c.what;
  }
}

TEST_F(InterceptorTest, TheStreamAndSuccessfulCallsReportNothingAndTwoRejectionsReportTwice) {
  sessions->save(sessionWithToken(QStringLiteral("tok-2")));
  // Code, message and stored token would all lead to a report for a unary call; being a stream is
  // the only difference here.
  server.fail(kWatch, grpc::StatusCode::UNAUTHENTICATED, "session");
  auto events = collect(SyncServiceClient(channel, CallOptions(), interceptors()).watchChanges({}, CallOptions()));
  ASSERT_TRUE(waitUntil([&] { return events->done; }));
  EXPECT_EQ(events->error->code(), 16);
  server.reply(kStores, store::GetStoresByOrgResponse());
  ASSERT_FALSE(outcomeOf(stores().getStoresByOrg({})).failure);
  flushEvents();
  EXPECT_TRUE(rejected.isEmpty());

  server.fail(kStores, grpc::StatusCode::UNAUTHENTICATED, "session revoked");
  // Both calls start before either result is awaited, so both carry tok-2. The interceptor does
  // not merge reports of the same token; whoever listens must cope with duplicates.
  auto first = stores().getStoresByOrg({});
  auto second = stores().getStoresByOrg({});
  outcomeOf(first);
  outcomeOf(second);
  ASSERT_TRUE(waitUntil([&] { return rejected.size() == 2; }));
  EXPECT_EQ(rejected, (QStringList{QStringLiteral("tok-2"), QStringLiteral("tok-2")}));
}

TEST_F(InterceptorTest, AnUnreadableSessionFailsTheCallBeforeAnythingIsSent) {
  // A store without preferences is not the same as a store without a session: the latter sends the
  // call with no token, while this one stops it with code 13, gRPC's INTERNAL.
  auto broken = std::make_shared<SessionLocalDatasource>([] { return nullptr; });
  StoreServiceClient client(channel, CallOptions(), {std::make_shared<ApiKeyInterceptor>(broken, rejections, kApiKey)});
  auto got = outcomeOf(client.getStoresByOrg({}));
  ASSERT_TRUE(got.failure);
  EXPECT_EQ(got.failure->code(), 13);
  EXPECT_TRUE(server.calls().empty());
}

// The test server as the central one: a call its session's role does not grant is refused
// before any handler answers it, and kept for the test to read.
TEST_F(InterceptorTest, TheTestServerRefusesACallOutsideTheRoleOfTheTokenItCarries) {
  // The table below keeps references to its paths, so they are named strings that outlive it.
  const std::string kCreateStore = "/store.StoreService/CreateStore";
  server.reply(kStores, store::GetStoresByOrgResponse());
  server.reply(kCreateStore, store::StoreResponse());
  server.grantRole("tok-admin", {});
  server.grantRole("tok-stock", {"catalog", "catalog.stock"});
  // The spaces and the capital letter are deliberate input: the key must still count as the
  // settings module.
  server.grantRole("tok-settings", {" Settings "});
  server.grantRole("tok-company", {"settings", "settings.company"});
  struct Case {
    const char* token;
    const std::string& path;
    bool refused;
  } cases[] = {
      {"tok-admin", kCreateStore, false},     // no keys: unrestricted
      {"tok-stock", kCreateStore, true},      // another module
      {"tok-stock", kStores, false},          // the terminal's own call, open to every role
      {"tok-settings", kCreateStore, false},  // the module without named sections: all of them
      {"tok-company", kCreateStore, true},    // the module, but another section named
      {"tok-unknown", kCreateStore, false},   // a token the server was never given
  };
  // The server's list of refused calls grows over all the rows, so it is compared with a running
  // count. A permitted call must leave it as it was.
  size_t refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.token) + " " + c.path);
    sessions->save(sessionWithToken(QString::fromLatin1(c.token)));
    const auto failure = c.path == kStores ? outcomeOf(stores().getStoresByOrg({})).failure
                                           : outcomeOf(stores().createStore({})).failure;
    ASSERT_EQ(failure.has_value(), c.refused);
    if (c.refused) {
      EXPECT_EQ(failure->code(), int(grpc::StatusCode::PERMISSION_DENIED));
      // The message names the key that was lacking: creating a store needs settings.stores, which
      // neither the stock role nor the company role covers.
      EXPECT_EQ(failure->message(), QStringLiteral("Sin permiso para settings.stores"));
      ++refusals;
    }
    const auto refused = server.refusedCalls();
    ASSERT_EQ(refused.size(), refusals);
    if (c.refused) {
      // A refused call is kept with its headers, so the newest entry can be matched to this row's
      // token.
      EXPECT_EQ(refused.back().header("x-session-token"), c.token);
    }
  }
}

}  // namespace
