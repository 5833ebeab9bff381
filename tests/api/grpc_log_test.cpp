// gRPC's own error messages in the application log: a TLS handshake against an unknown
// authority leaves its reason under the tag "grpc"; headers never reach the log.
#include "api_test_support.h"
#include "core/diagnostics/app_logger.h"
#include "core/grpc/client_channel.h"
#include "core/grpc/clients/store_service_client.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/grpc_log.h"
#include "core/providers/clock.h"
#include "grpc/grpc_test_server.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvia;
using namespace morvia::test;

namespace {

TEST(GrpcLog, KeepsTheReasonAndItsPlaceAndDropsAnythingAboutHeaders) {
  // The two checks below fix the entry's form: the message comes first and its place last. Of the
  // path only the file name is kept, so "/build/grpc/src/core/tsi/" is gone from the ending.
  const auto handshake = grpcLogEntry("/build/grpc/src/core/tsi/ssl_transport_security.cc", 1443,
                                      "Handshake failed with fatal error SSL_ERROR_SSL: error:0A000086:SSL "
                                      "routines::certificate verify failed.");
  ASSERT_TRUE(handshake.has_value());
  EXPECT_TRUE(handshake->contains("certificate verify failed"));
  EXPECT_TRUE(handshake->endsWith("(ssl_transport_security.cc:1443)"));

  // Each of these must give no entry at all, not a shortened one. Three name a header key or a
  // credential, and the fourth holds nothing but spaces.
  for (const char* text : {"x-api-key: test", "sending metadata: x-session-token=tok-1", "authorization: Bearer abc",
                           "   "})
    EXPECT_FALSE(grpcLogEntry("x.cc", 1, text).has_value()) << text;
  // The bound covers the whole entry, including the place added after the message.
  EXPECT_LE(grpcLogEntry("x.cc", 1, std::string(5000, 'a').c_str())->size(), 520);
}

TEST(GrpcLog, AFailedTlsHandshakeReachesTheApplicationLog) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  setSupportDirectoryForTesting(dir.path());
  routeGrpcLogToAppLog();

  GrpcTestServer server;
  server.reply("/store.StoreService/GetStoresByOrg", store::GetStoresByOrgResponse());
  ChannelSettings settings = server.channelSettings();
  settings.extraCaFile.clear();  // the test authority is unknown
  auto untrusted = createChannel(settings, std::make_shared<FakeClock>());
  // 14 is gRPC's UNAVAILABLE. The handshake fails before any request is sent, so the reply
  // prepared above plays no part.
  EXPECT_EQ(outcomeOf(StoreServiceClient(untrusted).getStoresByOrg({})).code(), 14);

  // The drain comes before the read, and the support directory is reset only after it.
  AppLogger::drain();
  const QString log = await(AppLogger::readAll());
  setSupportDirectoryForTesting({});
  EXPECT_TRUE(log.contains(QStringLiteral("[grpc]"))) << log.toStdString();
  // This wording comes from the TLS library, so its letter case is not relied on.
  EXPECT_TRUE(log.contains(QStringLiteral("certificate verify failed"), Qt::CaseInsensitive)) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("x-api-key")));
}

}  // namespace
