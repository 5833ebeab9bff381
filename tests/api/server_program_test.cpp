// The test server as a separate program, as end-to-end tests run it.
#include "api_test_support.h"
#include "core/grpc/clients/acteco_service_client.h"
#include "core/grpc/clients/auth_service_client.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/providers/clock.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace morvia;
using namespace morvia::test;

// Starts the test server as its own process and talks to it over a real channel. Control runs
// through files and pipes: a routes file goes in, the port and certificate path come back on
// standard output, and each call is noted in a second file. One route answers, one fails and one
// method has no route at all.
TEST(ServerProgram, AnswersFromItsRoutesFileAndNotesEveryCall) {
  QTemporaryDir dir;
  auth::SignInResponse signIn;
  signIn.set_org_id("org-7");
  QFile routes(dir.filePath(QStringLiteral("routes")));
  ASSERT_TRUE(routes.open(QIODevice::WriteOnly));
  routes.write("# path, status, message, responses\n");
  // Tabs separate the columns, and the message is empty here. The response is base64 because
  // serialised bytes could themselves contain a tab or a line break.
  routes.write("/auth.AuthService/SignIn\t0\t\t" + QByteArray::fromStdString(signIn.SerializeAsString()).toBase64() + "\n");
  routes.write("/acteco.ActecoService/ListActeco\t14\tsin servicio\n");
  // Closing flushes the routes to disk before the server reads them.
  routes.close();

  QProcess server;
  server.start(QStringLiteral(MORVIA_GRPC_TEST_SERVER_PROGRAM),
               {QStringLiteral("--routes"), routes.fileName(), QStringLiteral("--calls"), dir.filePath(QStringLiteral("calls"))});
  ASSERT_TRUE(server.waitForStarted());
  // Output can arrive in pieces, so it is gathered until "ready" appears or ten seconds pass
  // without more.
  QByteArray out;
  while (!out.contains("ready\n") && server.waitForReadyRead(10000)) out += server.readAllStandardOutput();
  ChannelSettings settings;
  settings.host = "127.0.0.1";
  for (const QByteArray& line : out.split('\n')) {
    if (line.startsWith("port ")) settings.port = line.mid(5).toInt();
    if (line.startsWith("ca ")) settings.extraCaFile = QString::fromUtf8(line.mid(3));
  }
  ASSERT_GT(settings.port, 0) << out.toStdString();
  ASSERT_FALSE(settings.extraCaFile.isEmpty()) << "TLS unless told otherwise";
  auto channel = createChannel(settings, std::make_shared<FakeClock>());

  auto got = outcomeOf(AuthServiceClient(channel).signIn({}));
  ASSERT_TRUE(got.value);
  EXPECT_EQ(got.value->org_id(), "org-7");
  auto failed = outcomeOf(ActecoServiceClient(channel).listActeco({}));
  EXPECT_EQ(failed.code(), 14);
  EXPECT_EQ(failed.failure->message(), QStringLiteral("sin servicio"));
  // Code 12 is gRPC's UNIMPLEMENTED.
  EXPECT_EQ(outcomeOf(AuthServiceClient(channel).signOut({}, CallOptions())).code(), 12) << "no route";

  QFile calls(dir.filePath(QStringLiteral("calls")));
  ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = calls.readAll().trimmed().split('\n');
  // The call without a route is noted too.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith("/auth.AuthService/SignIn\t"));

  // Closing its input is the signal for the server to end normally.
  server.closeWriteChannel();
  EXPECT_TRUE(server.waitForFinished(10000));
  EXPECT_EQ(server.exitCode(), 0);
}
