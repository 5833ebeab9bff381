// The utility-service client against a loopback HTTPS server with a certificate made in
// the test: the multipart requests as sent, the answers, the statuses, an unreachable
// service and a service that never answers (on the fake clock).
#include "features/dte/data/cert_processor/sii_cert_processor_datasource.h"

#include "grpc/test_certificates.h"
#include "test_helpers.h"

#include <QtCore/QRegularExpression>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <gtest/gtest.h>

#include <memory>

namespace morvia::test {
namespace {

// One canned answer per request; `silent` never answers.
class LoopbackUtilityServer {
 public:
  // One complete request, kept raw so that tests can compare the multipart text byte for byte. The
  // head stops before the blank line; the body has exactly the announced length.
  struct Request {
    QByteArray head;
    QByteArray body;
  };

  LoopbackUtilityServer() {
    const auto& certs = testCertificates();
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificate(QSslCertificate(QByteArray::fromStdString(certs.serverCertPem), QSsl::Pem));
    // The key must be read as the kind it is, here elliptic curve; under another algorithm QSslKey
    // would come out null and the handshake would fail.
    ssl.setPrivateKey(QSslKey(QByteArray::fromStdString(certs.serverKeyPem), QSsl::Ec, QSsl::Pem));
    server_.setSslConfiguration(ssl);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
      // One signal may stand for several waiting connections, so the queue is drained until it
      // gives no more.
      while (auto* socket = qobject_cast<QSslSocket*>(server_.nextPendingConnection())) {
        // A buffer for each connection, kept alive by the lambda that holds it, because a request
        // may arrive in several pieces.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
          buffer->append(socket->readAll());
          const qsizetype end = buffer->indexOf("\r\n\r\n");
          if (end < 0) return;
          const QByteArray head = buffer->left(end);
          // Header names may come in either case. Without a length the body counts as empty and
          // the request is complete with its head.
          const auto length = QRegularExpression(QStringLiteral("(?i)content-length:\\s*(\\d+)"))
                                  .match(QString::fromLatin1(head));
          const qsizetype want = length.hasMatch() ? length.captured(1).toLongLong() : 0;
          // The 4 is the blank line "\r\n\r\n" itself: with a head of 200 bytes and a length of
          // 50, the request is complete at 254 bytes.
          if (buffer->size() - end - 4 < want) return;
          // Recorded before the silent check, so a test can see that the request arrived even when
          // no answer follows.
          requests.push_back({head, buffer->mid(end + 4, want)});
          buffer->clear();
          if (silent) return;
          QByteArray answer = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n" +
                              "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body;
          socket->write(answer);
          // Closes once the written answer has gone out, as the Connection: close header
          // announces, so the next request needs a new connection.
          socket->disconnectFromHost();
        });
      }
    });
    // No port is given, so the system picks a free one and url() has to ask the server for it.
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
  }

  // Uses the name localhost, which the client checks against the certificate. The /base/ path
  // shows that the service's own paths are appended to the base URL and do not replace its path.
  QUrl url() const { return QUrl(QStringLiteral("https://localhost:%1/base/").arg(server_.serverPort())); }

  // Status, body and silent are read when a request is complete and stay until changed, so a test
  // sets them before its call.
  int status = 200;
  QByteArray body;
  bool silent = false;
  std::vector<Request> requests;

 private:
  QSslServer server_;
};

class CertProcessorTest : public ::testing::Test {
 protected:
  SiiCertProcessorDatasource client(const QUrl& url) {
    SiiCertProcessorDatasource::Config config;
    config.baseUrl = url;
    config.apiKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    // Counted on the fake clock, so a test reaches these 30 seconds by advancing it, without
    // waiting.
    config.limitMs = 30000;
    // The server's certificate comes from the test's own authority, which the system does not
    // know; without this entry the handshake would be refused.
    config.extraCaCertificates = {QSslCertificate(QByteArray::fromStdString(testCertificates().caPem), QSsl::Pem)};
    return SiiCertProcessorDatasource(config, clock);
  }


  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  LoopbackUtilityServer server;
};

TEST_F(CertProcessorTest, CertificateRequestCarriesKeyPasswordAsTypedAndFile) {
  // A null holder_name and a missing valid_until are both accepted and read as empty text.
  server.body = R"({"cert_pfx_b64":"UEZY","holder_name":null,"holder_rut":"11.111.111-1","valid_from":"2026-01-01"})";
  // The client is a temporary that is gone after this statement, so the request must be able to
  // finish without it.
  auto future = client(server.url()).processCertificate("PFX-BYTES", QStringLiteral("firma.pfx"),
                                                        QStringLiteral("  clave con espacios "));
  ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }));
  const ProcessedCertificate cert = future.result();
  EXPECT_EQ(cert, (ProcessedCertificate{QStringLiteral("UEZY"), QString(), QStringLiteral("11.111.111-1"),
                                        QStringLiteral("2026-01-01"), QString()}));

  ASSERT_EQ(server.requests.size(), 1u);
  const auto& request = server.requests.front();
  EXPECT_TRUE(request.head.startsWith("POST /base/utils/procesar-cert HTTP/1.1"));
  EXPECT_TRUE(request.head.contains(
      "x-api-key: 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"));
  EXPECT_TRUE(request.head.toLower().contains("content-type: multipart/form-data; boundary="));
  // Two spaces before the password and one after it must arrive: they are part of what was typed,
  // and trimming them would send another password.
  EXPECT_TRUE(request.body.contains("name=\"cert_password\"\r\n\r\n  clave con espacios \r\n"));
  EXPECT_TRUE(request.body.contains("name=\"cert\"; filename=\"firma.pfx\""));
  EXPECT_TRUE(request.body.contains("application/octet-stream"));
  // The file's bytes lie unchanged between the blank line that ends the part's headers and the
  // line break before the next boundary.
  EXPECT_TRUE(request.body.contains("\r\n\r\nPFX-BYTES\r\n"));
}

TEST_F(CertProcessorTest, CafRequestHasNoPasswordAndReadsNumbers) {
  // Numbers may come with decimals and are cut, not rounded: 39.0 is read as 39 and 500.7 as 500.
  server.body = R"({"caf_b64":"Q0FG","dte_code":39.0,"start_num":1,"end_num":500.7,"auth_date":"2026-02-03"})";
  auto future = client(server.url()).processCaf("<AUTORIZACION/>", QStringLiteral("caf39.xml"));
  ASSERT_TRUE(waitUntil([&] { return future.isFinished(); }));
  EXPECT_EQ(future.result(), (ProcessedCaf{QStringLiteral("2026-02-03"), QStringLiteral("Q0FG"), 39, 1, 500}));
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_TRUE(server.requests.front().head.startsWith("POST /base/utils/procesar-caf HTTP/1.1"));
  EXPECT_FALSE(server.requests.front().body.contains("cert_password"));
  EXPECT_TRUE(server.requests.front().body.contains("name=\"caf\"; filename=\"caf39.xml\""));
}

TEST_F(CertProcessorTest, StatusesAndUnreadableAnswers) {
  // 400 and 422 blame the file or password; other error statuses show their number. With 200, a
  // body that is no JSON object, a missing or null main field, and a field of the wrong type (a
  // number as valid_until, "1" as start_num) are all refused as a whole.
  const struct {
    bool caf;
    int status;
    const char* body;
    const char* message;
  } cases[] = {
      {false, 422, "{}", "El certificado o la contraseña son incorrectos."},
      {false, 400, "{\"detail\":\"x\"}", "El certificado o la contraseña son incorrectos."},
      {true, 400, "{}", "El archivo CAF no es válido."},
      {true, 422, "", "El archivo CAF no es válido."},
      {true, 500, "{}", "Error al procesar el CAF (500)."},
      {false, 503, "", "Error al procesar el certificado (503)."},
      {false, 200, "[1,2]", "La respuesta del servicio de certificados no es válida."},
      {false, 200, "{\"holder_name\":\"Ana\"}", "La respuesta del servicio de certificados no es válida."},
      {false, 200, "{\"cert_pfx_b64\":null}", "La respuesta del servicio de certificados no es válida."},
      {false, 200, "{\"cert_pfx_b64\":\"x\",\"valid_until\":5}", "La respuesta del servicio de certificados no es válida."},
      {false, 200, "no es json", "La respuesta del servicio de certificados no es válida."},
      {true, 200, "{\"caf_b64\":\"x\",\"dte_code\":39,\"start_num\":\"1\",\"end_num\":9}",
       "La respuesta del servicio de CAF no es válida."},
      {true, 200, "{\"dte_code\":39,\"start_num\":1,\"end_num\":9}", "La respuesta del servicio de CAF no es válida."},
  };
  for (const auto& c : cases) {
    // Several rows share a status, so the body goes into the trace to tell which one failed.
    SCOPED_TRACE(std::string(c.caf ? "caf " : "cert ") + std::to_string(c.status) + " " + c.body);
    server.status = c.status;
    server.body = c.body;
    auto api = client(server.url());
    const auto failure = c.caf ? failureOf(api.processCaf("x", QStringLiteral("a.xml")))
                               : failureOf(api.processCertificate("x", QStringLiteral("a.pfx"), QStringLiteral("p")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message(), QString::fromUtf8(c.message));
    EXPECT_TRUE(failure->is<CertProcessException>());
  }
}

TEST_F(CertProcessorTest, UnreachableServiceUsesTheCertificateServiceWording) {
  // Listens only to be given a free port, then closes, so that nothing answers there and the
  // connection is refused.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  auto api = client(QUrl(QStringLiteral("https://localhost:%1").arg(port)));
  // Both calls must name the certificate service, even the CAF one, whose status errors speak of
  // the CAF instead.
  for (const auto& failure : {failureOf(api.processCaf("x", QStringLiteral("a.xml"))),
                              failureOf(api.processCertificate("x", QStringLiteral("a.pfx"), QStringLiteral("p")))}) {
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->is<CertProcessException>());
    EXPECT_EQ(failure->message(), QStringLiteral("No se pudo conectar con el servicio de certificados."));
  }
}

TEST_F(CertProcessorTest, ServiceThatNeverAnswersFailsAtTheLimit) {
  server.silent = true;
  auto future = client(server.url()).processCaf("x", QStringLiteral("a.xml"));
  // The clock may move only once the request has reached the server; otherwise the test would not
  // show a limit that ends a request already sent.
  ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
  // One millisecond short of the 30000 limit. The events are flushed so that a failure given too
  // early would be seen; one more millisecond must end the call.
  clock->advance(29999);
  flushEvents();
  EXPECT_FALSE(future.isFinished());
  clock->advance(1);
  const auto failure = failureOf(future);
  ASSERT_TRUE(failure);
  EXPECT_TRUE(failure->is<CertProcessException>());
  EXPECT_EQ(failure->message(), QStringLiteral("No se pudo conectar con el servicio de certificados."));
}

}  // namespace
}  // namespace morvia::test
