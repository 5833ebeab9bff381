// Channels: host normalisation, settings from AppSettings and the 10 s connection lifetime.
#include "api_test_support.h"
#include "core/grpc/client_channel.h"
#include "core/grpc/clients/store_service_client.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/providers/clock.h"
#include "grpc/grpc_test_server.h"

#include <gtest/gtest.h>
#include "grpc/test_routes.h"

using namespace morvia;
using namespace morvia::test;

namespace {

using namespace test_routes;

// Sets environment overrides for one test and restores them afterwards.
class EnvironmentOverride {
 public:
  // Notes what the variable held before changing it; nullopt stands for "was not set", which is
  // kept apart from "was set but empty". The name is stored as a bare pointer, so it must outlive
  // this object, as a string literal does.
  void set(const char* name, const QByteArray& value) {
    saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(name, value);
  }
  ~EnvironmentOverride() {
    // Undone backwards because a test may set one name twice. With "7500" and then "-3", the
    // entries hold the original and "7500"; walking back ends on the original, walking forward
    // would leave "7500" behind.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) qputenv(it->first, *it->second);
      else qunsetenv(it->first);
    }
  }

 private:
  std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// The peer is the client's end of the connection as the server saw it, so equal peers are taken as
// a reused connection and different ones as a new one. At least one call must have been recorded,
// since back() on an empty list is undefined.
std::string peerOfLastCall(const GrpcTestServer& server) { return server.calls().back().peer; }

}  // namespace

TEST(NormalizeHost, ReducesTheConfiguredSyncHostToABareHostName) {
  // The scheme, the path and outer spaces go, and so does a port, but only if digits follow the
  // colon and a name stands before it: ":abc", a bare colon and ":443" without a host stay as
  // written. A bracketed IPv6 address keeps its port too.
  const std::vector<std::pair<QString, QString>> cases{
      {"https://sync.morvia.cl:8443/stream/v1", "sync.morvia.cl"},
      {"sync.morvia.cl:443", "sync.morvia.cl"},
      {"  sync.morvia.cl  ", "sync.morvia.cl"},
      {"sync.morvia.cl:abc", "sync.morvia.cl:abc"},
      {"sync.morvia.cl:", "sync.morvia.cl:"},
      {"[2001:db8::1]:443", "[2001:db8::1]:443"},
      {"grpc://[::1]/x", "[::1]"},
      {":443", ":443"},
      {"sync.morvia.cl/path:1", "sync.morvia.cl"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [configured, expected] : cases)
    EXPECT_EQ(AppConfig::normalizeHost(configured), expected) << configured.toStdString();
}

TEST(ChannelSettings, ComeFromTheSettingsTable) {
  EnvironmentOverride env;
  env.set("MORVIA_GRPC_HOST", "api.test.cl");
  env.set("MORVIA_GRPC_PORT", "8443");
  env.set("MORVIA_GRPC_TLS", "1");
  env.set("MORVIA_EXTRA_CA_FILE", "/tmp/ca.pem");
  env.set("MORVIA_SYNC_HOST", "https://sync.test.cl:9000/watch");
  const ChannelSettings main = mainChannelSettings();
  EXPECT_EQ(main.host, "api.test.cl");
  EXPECT_EQ(main.port, 8443);
  EXPECT_TRUE(main.useTls);
  EXPECT_EQ(main.extraCaFile, QStringLiteral("/tmp/ca.pem"));
  EXPECT_EQ(main.idleTimeoutMs, 300000);
  EXPECT_EQ(main.maxConnectionAgeMs, 10000);
  EXPECT_TRUE(main.keepAlivePings) << "a connection that died silently is noticed";
  EXPECT_EQ(main.unaryTimeoutMs, 20000) << "the built-in limit of a unary call";
  // 64 MiB, which is 67,108,864 bytes.
  EXPECT_EQ(main.maxReceiveBytes, 64 * 1024 * 1024);
  // One MiB per second means 1000 ms for each MiB, so 512 MiB add 512,000 ms to the 20,000 of the
  // general limit: 532,000 ms in all.
  EXPECT_EQ(main.catalogueTimeoutMs, 20000 + 512 * 1000)
      << "the catalogue pull: the general limit plus 512 MiB at 1 MiB/s";
  env.set("MORVIA_GRPC_CALL_TIMEOUT_MS", "7500");
  // The settings are read from the environment again at each call, so the override counts at once.
  // It moves the catalogue limit as well, here to 519,500 ms, because that limit is built on the
  // unary one.
  EXPECT_EQ(mainChannelSettings().unaryTimeoutMs, 7500);
  EXPECT_EQ(mainChannelSettings().catalogueTimeoutMs, 7500 + 512 * 1000);
  env.set("MORVIA_GRPC_CALL_TIMEOUT_MS", "-3");
  EXPECT_EQ(mainChannelSettings().unaryTimeoutMs, 20000) << "a nonsense value keeps the built-in limit";

  const ChannelSettings sync = syncChannelSettings();
  EXPECT_EQ(sync.host, "sync.test.cl");
  EXPECT_EQ(sync.port, 443) << "a port inside the host text is dropped; the default stays";
  EXPECT_TRUE(sync.keepAlivePings);
  EXPECT_EQ(sync.maxConnectionAgeMs, 10000);

  // Values outside the port range, such as 0 and 70000, fall back to 443 just like text and an
  // empty value.
  for (const auto& [configured, port] : std::vector<std::pair<QByteArray, int>>{
           {"9443", 9443}, {"0", 443}, {"70000", 443}, {"x", 443}, {"", 443}}) {
    env.set("MORVIA_SYNC_PORT", configured);
    EXPECT_EQ(syncChannelSettings().port, port) << configured.toStdString();
  }
}

TEST(Channels, TheSyncChannelReachesALocalServerOnItsOwnPort) {
  GrpcTestServer server(GrpcTestServer::Security::Plaintext);
  server.reply(kStores, store::GetStoresByOrgResponse());
  EnvironmentOverride env;
  env.set("MORVIA_SYNC_HOST", "127.0.0.1");
  env.set("MORVIA_SYNC_PORT", QByteArray::number(server.port()));
  // This switch governs the sync channel as well. With TLS on, the handshake with a plain-text
  // server would fail and so would the call.
  env.set("MORVIA_GRPC_TLS", "0");
  auto channel = createSyncChannel(std::make_shared<FakeClock>());
  EXPECT_FALSE(outcomeOf(StoreServiceClient(channel).getStoresByOrg({})).failure);
}

TEST(ChannelSettings, AnEmptySyncHostSwitchesTheSyncChannelOff) {
  EnvironmentOverride env;
  // Blanks are trimmed to an empty host, so this counts as no host at all.
  env.set("MORVIA_SYNC_HOST", "   ");
  auto channel = createSyncChannel(std::make_shared<FakeClock>());
  // The channel object itself still exists, so stubs can be built on it as usual; their calls then
  // end with 14 (UNAVAILABLE) instead of needing a check by the caller.
  EXPECT_EQ(channel->channelForCall(), nullptr);
  EXPECT_EQ(outcomeOf(StoreServiceClient(channel).getStoresByOrg({})).code(), 14);
}

TEST(Channels, TheMainChannelReachesAPlainTextServerWhenTlsIsOff) {
  GrpcTestServer server(GrpcTestServer::Security::Plaintext);
  server.reply(kStores, store::GetStoresByOrgResponse());
  EnvironmentOverride env;
  env.set("MORVIA_GRPC_HOST", "127.0.0.1");
  env.set("MORVIA_GRPC_PORT", QByteArray::number(server.port()));
  env.set("MORVIA_GRPC_TLS", "0");
  auto channel = createGrpcChannel(std::make_shared<FakeClock>());
  EXPECT_FALSE(outcomeOf(StoreServiceClient(channel).getStoresByOrg({})).failure);
}

TEST(Channels, TlsIsVerifiedAgainstTheTrustedRoots) {
  GrpcTestServer server;
  server.reply(kStores, store::GetStoresByOrgResponse());
  ChannelSettings settings = server.channelSettings();
  settings.extraCaFile.clear();  // only the system's roots: the test authority is unknown
  auto untrusted = createChannel(settings, std::make_shared<FakeClock>());
  EXPECT_EQ(outcomeOf(StoreServiceClient(untrusted).getStoresByOrg({})).code(), 14);
  // The handshake fails before a request is sent, so the server has recorded nothing.
  EXPECT_TRUE(server.calls().empty());

  // The same server answers a client that knows the test authority, which shows that the failure
  // above came from the missing root and not from the server.
  EXPECT_FALSE(outcomeOf(StoreServiceClient(server.channel()).getStoresByOrg({})).failure);
}

TEST(Channels, AConnectionOlderThanTenSecondsIsReplacedAtTheNextCall) {
  GrpcTestServer server;
  server.reply(kStores, store::GetStoresByOrgResponse());
  auto clock = std::make_shared<FakeClock>();
  ChannelSettings settings = server.channelSettings();  // the main channel's 10 s lifetime
  auto channel = createChannel(settings, clock);
  auto call = [&] { return !outcomeOf(StoreServiceClient(channel).getStoresByOrg({})).failure; };

  ASSERT_TRUE(call());
  const std::string first = peerOfLastCall(server);
  // The limit is exclusive: an age of exactly 10,000 ms still passes, 10,001 does not. The age
  // runs from the opening of the connection and not from its last use, as the call just before the
  // final millisecond does not prolong it.
  clock->advance(10000);
  ASSERT_TRUE(call());
  EXPECT_EQ(peerOfLastCall(server), first) << "at 10 s the connection is still reused";
  clock->advance(1);
  ASSERT_TRUE(call());
  const std::string second = peerOfLastCall(server);
  EXPECT_NE(second, first) << "past 10 s a new connection is opened";
  // The new connection starts with an age of its own; if the old start time were kept, each
  // further call would open yet another one.
  ASSERT_TRUE(call());
  EXPECT_EQ(peerOfLastCall(server), second);
}

TEST(Channels, ACallInFlightKeepsItsConnectionWhenTheChannelIsRenewed) {
  GrpcTestServer server;
  server.hold(kStores);
  auto clock = std::make_shared<FakeClock>();
  auto channel = createChannel(server.channelSettings(), clock);
  auto slow = StoreServiceClient(channel).getStoresByOrg({});
  // The call has to be at the server before the clock moves, otherwise it would not yet be in
  // flight when the channel is renewed.
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  auto held = server.openCalls().at(0);

  clock->advance(20000);
  // Applies to calls that come from now on; the one already held stays open until it is finished
  // by hand below.
  server.reply(kStores, store::GetStoresByOrgResponse());
  ASSERT_FALSE(outcomeOf(StoreServiceClient(channel).getStoresByOrg({})).failure);
  EXPECT_NE(server.calls().at(1).peer, server.calls().at(0).peer);

  // The second call got an empty response, so the id "late" proves that this answer came over the
  // old connection to the first caller.
  store::GetStoresByOrgResponse late;
  late.add_stores()->set_id("late");
  held->write(late);
  held->finish();
  auto got = outcomeOf(slow);
  ASSERT_TRUE(got.value);
  EXPECT_EQ(got.value->stores(0).id(), "late");
}
