#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace morvia::test {

// A tiny HTTP/1.1 server on loopback that answers GETs from a table of canned
// responses. A path marked `stall` is accepted and read but never answered; a path with
// `sendFirst` set sends its head and only that many body bytes, the rest when the test
// calls trickle(); unknown paths get 404. Runs on the test's thread.
class LocalHttpServer : public QObject {
 public:
  struct Response {
    int status = 200;
    QByteArray body;
    bool stall = false;
    qsizetype sendFirst = -1;
  };

  LocalHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
      }
    });
  }

  QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort()); }
  void set(const QString& path, Response r) { routes_[path] = std::move(r); }
  void set(const QString& path, const QByteArray& body) { routes_[path] = Response{200, body, false}; }
  const QList<QString>& requested() const { return requested_; }
  // Sends the next `n` held body bytes of every open answer to `path`.
  void trickle(const QString& path, qsizetype n) {
    for (auto& held : held_) {
      if (held.path != path || !held.socket) continue;
      held.socket->write(held.rest.left(n));
      held.rest.remove(0, n);
      held.socket->flush();
    }
  }

 private:
  void onData(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
    buffers_.remove(socket);
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    requested_.append(path);
    const Response r = routes_.value(path, Response{404, "not found", false});
    if (r.stall) return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") +
                      "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                      "\r\nConnection: close\r\n\r\n";
    if (r.sendFirst >= 0) {
      socket->write(head + r.body.left(r.sendFirst));
      held_.append(Held{path, QPointer<QTcpSocket>(socket), r.body.mid(r.sendFirst)});
      return;
    }
    socket->write(head + r.body);
    socket->disconnectFromHost();
  }

  struct Held {
    QString path;
    QPointer<QTcpSocket> socket;
    QByteArray rest;
  };
  QList<Held> held_;

  QTcpServer server_;
  QHash<QString, Response> routes_;
  QHash<QTcpSocket*, QByteArray> buffers_;
  QList<QString> requested_;
};

}  // namespace morvia::test
