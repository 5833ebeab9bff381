#pragma once
// A small HTTP/1.1 server on loopback for the media service: it reads whole requests
// (with their Content-Length body), records them, and answers from a table by path.
// A held path is answered only when the test releases it. Runs on the test's thread.
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace morvia::test {

class LoopbackHttpServer : public QObject {
 public:
  struct Request {
    QByteArray method;
    QString path;  // with its query, as sent
    QHash<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
  };
  struct Response {
    int status = 200;
    QByteArray body;
    bool held = false;
  };

  LoopbackHttpServer();

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  void set(const QString& path, Response response) { routes_[path] = std::move(response); }
  const QList<Request>& requests() const { return requests_; }
  int heldCount() const { return static_cast<int>(held_.size()); }
  // Answers the held requests for `path` with its route (no longer held).
  void release(const QString& path);

 private:
  void onData(QTcpSocket* socket);
  void answer(QTcpSocket* socket, const Response& response);

  struct Held {
    QString path;
    QPointer<QTcpSocket> socket;
  };
  QTcpServer server_;
  QHash<QString, Response> routes_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<Request> requests_;
  QList<Held> held_;
};

}  // namespace morvia::test
