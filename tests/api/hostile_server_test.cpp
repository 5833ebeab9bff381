// A server that misbehaves: never answers, answers too much, or sends a status message
// longer than gRPC's default header room. Real gRPC on loopback against the test server.
#include "api_test_support.h"
#include "core/grpc/client_channel.h"
#include "core/grpc/clients/auth_service_client.h"
#include "core/grpc/clients/product_service_client.h"
#include "core/grpc/clients/store_service_client.h"
#include "core/grpc/clients/sync_service_client.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/grpc_error.h"
#include "grpc/grpc_test_server.h"

#include <QtCore/QElapsedTimer>

#include <gtest/gtest.h>
#include "grpc/test_routes.h"

using namespace morvia;
using namespace morvia::test;
using namespace std::chrono_literals;

namespace {

using namespace test_routes;

// The full method path serves twice: to script the server's behaviour and to find the held pull
// among the open calls.
const std::string kCatalogue = "/product.ProductService/GetProductsSync";

// A channel to `server` with a short unary limit and, when given, a small answer limit.
std::shared_ptr<ClientChannel> channelTo(const GrpcTestServer& server, qint64 unaryTimeoutMs,
                                         int maxReceiveBytes = ChannelSettings::kMaxReceiveBytes) {
  // Starting from the server's own settings keeps the channel able to reach it; only the two
  // limits differ from a plain channel.
  ChannelSettings settings = server.channelSettings();
  settings.unaryTimeoutMs = unaryTimeoutMs;
  settings.maxReceiveBytes = maxReceiveBytes;
  return createChannel(settings, nullptr);
}

// The encoded answer is a few bytes longer than nameBytes, because tags and lengths are added to
// the name. A name above a limit therefore always makes an answer above it.
store::GetStoresByOrgResponse storesOfSize(std::size_t nameBytes) {
  store::GetStoresByOrgResponse answer;
  answer.add_stores()->set_name(std::string(nameBytes, 'x'));
  return answer;
}

}  // namespace

TEST(HostileServer, ACallThatIsNeverAnsweredEndsWithStatus4AtTheChannelsLimit) {
  GrpcTestServer server;
  // A held call is accepted but stays open without an answer, so only a limit on the client's side
  // can end it.
  server.hold(kStores);
  auto channel = channelTo(server, 300);
  QElapsedTimer elapsed;
  elapsed.start();
  const auto got = outcomeOf(StoreServiceClient(channel).getStoresByOrg({}));
  ASSERT_TRUE(got.failure);
  EXPECT_EQ(got.code(), grpc_status::kDeadlineExceeded);
  // The lower bound leaves 50 ms of slack under the 300 ms limit, yet still catches a call that
  // fails at once, for instance because no connection was made.
  EXPECT_GE(elapsed.elapsed(), 250);
  EXPECT_LT(elapsed.elapsed(), 5000) << "the limit, not gRPC's own waits, ends the call";
  EXPECT_EQ(got.failure->message(), QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."))
      << "gRPC's English text never reaches the user";
  // The server learns of the cancellation some time after the client has its result, so this has
  // to wait rather than check once.
  EXPECT_TRUE(waitUntil([&] { return server.openCalls().empty(); })) << "the server sees the call cancelled";
}

TEST(HostileServer, ACallsOwnTimeOutWinsOverTheChannelsLimit) {
  GrpcTestServer server;
  server.hold(kSignOut);
  auto channel = channelTo(server, 60000);  // far beyond the test's patience
  CallOptions options;
  // With 200 ms here and 60000 ms on the channel, the status below comes quickly only if the
  // call's own value is the one used.
  options.timeout = 200ms;
  const auto got = outcomeOf(AuthServiceClient(channel).signOut({}, options));
  EXPECT_EQ(got.code(), grpc_status::kDeadlineExceeded);
}

TEST(HostileServer, AStreamIsNotEndedByTheUnaryLimit) {
  GrpcTestServer server;
  server.hold(kWatch);
  auto channel = channelTo(server, 100);
  // The empty options carry no timeout, so the channel's 100 ms is the only limit that could
  // wrongly reach the stream.
  auto stream = SyncServiceClient(channel).watchChanges({}, CallOptions());
  auto got = collect(stream);
  // The stream must have arrived at the server before at(0) is read, and before the pause that
  // follows means anything.
  ASSERT_TRUE(waitUntil([&] { return server.openCalls().size() == 1; }));
  auto serverSide = server.openCalls().at(0);
  // The condition never holds, so this is a plain pause of 400 ms and its false result is
  // expected.
  waitUntil([] { return false; }, 400);  // four times the unary limit
  EXPECT_FALSE(got->error);
  EXPECT_FALSE(serverSide->isCancelled());
  // The server would hold the stream forever, so the client ends it once both checks are done.
  stream.cancel();
}

TEST(HostileServer, AnAnswerAboveTheLimitFailsCleanlyAndTheChannelStaysUsable) {
  GrpcTestServer server;
  const int limit = 1024 * 1024;
  auto channel = channelTo(server, 20000, limit);
  // The name alone has 1048577 bytes against a limit of 1048576, so the answer is too large before
  // its tags and lengths are counted.
  server.reply(kStores, storesOfSize(limit + 1));
  const auto tooLarge = outcomeOf(StoreServiceClient(channel).getStoresByOrg({}));
  ASSERT_TRUE(tooLarge.failure);
  // The code is 8, the same number a server can send for reasons of its own. isOversizedAnswer and
  // callFailure are what keep the two cases apart.
  EXPECT_EQ(tooLarge.code(), grpc_status::kResourceExhausted);
  EXPECT_TRUE(GrpcError::isGrpcFailure(*tooLarge.failure));
  EXPECT_TRUE(GrpcError::isOversizedAnswer(*tooLarge.failure));
  EXPECT_EQ(tooLarge.failure->message(), QStringLiteral("La respuesta del servidor es demasiado grande."));
  EXPECT_NE(tooLarge.failure->callFailure(), CallFailure::ResourceExhausted) << "never read as the server's own 8";

  // The new reply takes the place of the oversized one for the same path. The same channel is used
  // again, so success here shows that the refused answer did not break it.
  server.reply(kStores, storesOfSize(limit / 2));
  const auto fits = outcomeOf(StoreServiceClient(channel).getStoresByOrg({}));
  ASSERT_TRUE(fits.value) << (fits.failure ? fits.failure->message().toStdString() : "");
  EXPECT_EQ(fits.value->stores(0).name().size(), std::size_t(limit / 2));
}

// The catalogue comes whole in one answer, far above the general limit; its own limit
// admits it, while every other answer stays held to the general one.
TEST(HostileServer, OnlyTheCatalogueAnswerMayExceedTheGeneralLimit) {
  GrpcTestServer server;
  ChannelSettings settings = server.channelSettings();
  settings.maxReceiveBytes = 1024 * 1024;
  auto channel = createChannel(settings, nullptr);
  const auto catalogueOfSize = [](std::size_t nameBytes) {
    product::ListProductsResponse answer;
    answer.add_products()->set_name(std::string(nameBytes, 'x'));
    return answer;
  };
  const auto pullCatalogue = [&] {
    return outcomeOf(ProductServiceClient(channel).getProductsSync({}));
  };
  // Three times the general limit of 1 MiB. The settings above do not touch the catalogue's own
  // limit, so this passes only if the pull is not held to maxReceiveBytes.
  server.reply(kCatalogue, catalogueOfSize(3 * 1024 * 1024));
  const auto whole = pullCatalogue();
  ASSERT_TRUE(whole.value) << (whole.failure ? whole.failure->message().toStdString() : "");
  EXPECT_EQ(whole.value->products(0).name().size(), std::size_t(3 * 1024 * 1024));

  // This answer is smaller than the catalogue that has just passed on the same channel, yet it
  // must fail: the limit depends on the method called, not on the channel alone.
  server.reply(kStores, storesOfSize(2 * 1024 * 1024));
  EXPECT_EQ(outcomeOf(StoreServiceClient(channel).getStoresByOrg({})).code(), grpc_status::kResourceExhausted);
}

// The catalogue's one answer takes minutes on a slow line: its pull has a limit of its
// own, far beyond the general one, and only that limit ends it; every other call keeps
// the general limit.
TEST(HostileServer, TheCataloguePullEndsAtItsOwnLimitNotAtTheGeneralOne) {
  GrpcTestServer server;
  server.hold(kCatalogue);
  server.hold(kStores);
  ChannelSettings settings = server.channelSettings();
  settings.unaryTimeoutMs = 200;
  settings.catalogueTimeoutMs = 60000;  // far beyond the test's patience
  auto channel = createChannel(settings, nullptr);
  // The pull starts first and is left pending. When the stores call below ends at 200 ms, the
  // general limit has run its course while the pull is still open.
  auto pull = ProductServiceClient(channel).getProductsSync({});
  EXPECT_EQ(outcomeOf(StoreServiceClient(channel).getStoresByOrg({})).code(), grpc_status::kDeadlineExceeded);
  std::shared_ptr<ServerCall> held;
  // The calls are searched by path because the stores call may still be listed as open, and its
  // position is not fixed.
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& call : server.openCalls())
      if (call->received().path == kCatalogue) held = call;
    return held != nullptr;
  }));
  EXPECT_FALSE(held->isCancelled()) << "the general limit has passed, the catalogue's has not";
  EXPECT_FALSE(pull.isFinished());
  product::ListProductsResponse answer;
  answer.add_products()->set_name("Leche Entera 1L");
  // A unary answer is one message followed by the final status, so the pull completes only after
  // both steps. Its success shows that it was still alive, not merely slow to report a failure.
  held->write(answer);
  held->finish();
  const auto pulled = outcomeOf(pull);
  ASSERT_TRUE(pulled.value) << (pulled.failure ? pulled.failure->message().toStdString() : "");
  EXPECT_EQ(pulled.value->products(0).name(), "Leche Entera 1L");

  // The two limits change places. With the general one at a minute, only the catalogue's 200 ms
  // can end this pull, which runs on a new channel built from the changed settings.
  settings.unaryTimeoutMs = 60000;
  settings.catalogueTimeoutMs = 200;
  const auto late = outcomeOf(ProductServiceClient(createChannel(settings, nullptr)).getProductsSync({}));
  EXPECT_EQ(late.code(), grpc_status::kDeadlineExceeded);
  EXPECT_EQ(late.failure->message(), QStringLiteral("La solicitud tardó demasiado. Intenta de nuevo."));
}

TEST(HostileServer, ALongStatusMessageKeepsItsCodeAndIsShownClipped) {
  GrpcTestServer server;
  // The text has 20020 bytes: 20 for the readable start and 20000 for the filler. All of it
  // travels in the trailers next to the status code.
  const std::string longText = "Stock insuficiente: " + std::string(20000, 'z');
  server.fail(kStores, grpc::StatusCode::FAILED_PRECONDITION, longText);
  const auto got = outcomeOf(StoreServiceClient(server.channel()).getStoresByOrg({}));
  ASSERT_TRUE(got.failure);
  EXPECT_EQ(got.code(), grpc_status::kFailedPrecondition) << "not 8: the trailers had room for the text";
  // The one extra unit is the ellipsis, which is added after the kept text and not counted in its
  // limit.
  EXPECT_EQ(got.failure->message().size(), GrpcError::kMaxServerTextChars + 1);
  EXPECT_TRUE(got.failure->message().startsWith(QStringLiteral("Stock insuficiente: zzz")));
  EXPECT_TRUE(got.failure->message().endsWith(QChar(0x2026)));
}

TEST(HostileServer, ServerTextIsClippedWithoutSplittingACharacter) {
  struct Case {
    QString text;
    qsizetype expectedSize;
  };
  const qsizetype n = GrpcError::kMaxServerTextChars;
  const QString emoji = QStringLiteral("\U0001F600");  // two UTF-16 units
  // In the third case the text has n + 2 units, and a cut at n would keep only the first half of
  // the emoji. The cut moves back to n - 1, and the ellipsis brings the size to n; a split pair
  // would give n + 1.
  const Case cases[] = {
      {QString(n, QLatin1Char('a')), n},                                    // fits exactly: untouched
      {QString(n + 1, QLatin1Char('a')), n + 1},                            // cut, plus the ellipsis
      {QString(n - 1, QLatin1Char('a')) + emoji + QStringLiteral("b"), n},  // the pair is left out whole
      {QString(), 0},
  };
  for (const Case& c : cases) {
    const QString shown = GrpcError::clippedServerText(c.text);
    EXPECT_EQ(shown.size(), c.expectedSize);
    // An empty text has no last unit to read, so it is tested first.
    EXPECT_FALSE(!shown.isEmpty() && shown.at(shown.size() - 1).isHighSurrogate());
  }
}

TEST(HostileServer, TheRuntimesEnglishTextsGiveWayToOurWords) {
  struct Case {
    int code;
    QString text;
    QString shown;
  };
  // The runtime's phrase stands at the start of a text of more than 100000 characters, so it has
  // to be recognised whatever the length.
  const QString huge = QStringLiteral("received initial metadata size exceeds limit ") + QString(100000, QLatin1Char('x'));
  // The text decides, not the code alone: kInternal loses its message in the first case but keeps
  // "Falla interna". A single word is not enough either, since "Stream removed" goes while the
  // Spanish sentence containing "stream" stays.
  const Case cases[] = {
      {grpc_status::kInternal, huge, QString()},
      // An answer past the channel's limit says so in our words (never a feature's own 8).
      {grpc_status::kResourceExhausted, QStringLiteral("Received message larger than max (5000 vs. 4194304)"),
       GrpcError::oversizedAnswerMessage()},
      {grpc_status::kUnavailable, QStringLiteral("failed to connect to all addresses"), GrpcError::unavailableMessage()},
      {grpc_status::kUnknown, QStringLiteral("Stream removed"), QString()},
      {grpc_status::kUnimplemented, QStringLiteral("Method not found: x.Y/Z"), GrpcError::unimplementedMessage()},
      // Texts written for people stay, cut to their head when long.
      {grpc_status::kInternal, QStringLiteral("Falla interna"), QStringLiteral("Falla interna")},
      {grpc_status::kInternal, QStringLiteral("Servidor ocupado"), QStringLiteral("Servidor ocupado")},
      {grpc_status::kFailedPrecondition, QStringLiteral("Conexión perdida con el stream de ventas"),
       QStringLiteral("Conexión perdida con el stream de ventas")},
  };
  for (const Case& c : cases) {
    // Only the head of the text goes into the trace, or a failure of the first case would print
    // the whole of it.
    SCOPED_TRACE(c.text.left(60).toStdString());
    // Replacing or dropping the text must not touch the code, which callers still need to tell
    // failures apart.
    const GrpcError error(c.code, c.text, QStringLiteral("/x.Y/Z"));
    EXPECT_EQ(error.message(), c.shown);
    EXPECT_EQ(error.code(), c.code);
  }
  // With no message of its own, the caller's wording is what the user reads.
  EXPECT_EQ(callFailureText(GrpcError(grpc_status::kInternal, huge, QStringLiteral("/x.Y/Z")), {}),
            QStringLiteral("Error desconocido (13)"));
}
