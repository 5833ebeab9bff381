/*
 * Gathers the bytes of each connection until a whole request is in, records it, and then either
 * answers it from the route table or parks its socket until release is called. Everything runs
 * from socket signals, so the test has to keep the event loop turning for requests to arrive. The
 * route is looked up when the request is complete, so it must be set before then; a path without a
 * route gets a 404.
 */
#include "loopback_http_server.h"

namespace morvia::test {

LoopbackHttpServer::LoopbackHttpServer() {
  // Port 0 lets the system pick a free port, which baseUrl() reads back.
  server_.listen(QHostAddress::LocalHost, 0);
  QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
    }
  });
}

void LoopbackHttpServer::onData(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  buffer += socket->readAll();
  const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) return;
  Request request;
  const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
  const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
  request.method = first.value(0);
  request.path = QString::fromLatin1(first.value(1));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  const qsizetype length = request.headers.value("content-length", "0").toLongLong();
  // With the head ending at index 40 and a length of 7, the request is whole at 40 + 4 + 7 = 51
  // bytes, the 4 being the blank line. Until then the buffer stays for the next readyRead.
  if (buffer.size() < headEnd + 4 + length) return;  // the body is still coming
  request.body = buffer.mid(headEnd + 4, length);
  buffers_.remove(socket);
  requests_.append(request);
  // Routes match without the query, so "/image/a?width=96" finds "/image/a", while the recorded
  // request keeps the full path.
  const QString route = request.path.section(u'?', 0, 0);
  const Response response = routes_.value(route, Response{404, "not found"});
  if (response.held) {
    held_.append({route, socket});
    return;
  }
  answer(socket, response);
}

void LoopbackHttpServer::answer(QTcpSocket* socket, const Response& response) {
  socket->write("HTTP/1.1 " + QByteArray::number(response.status) + " X\r\nContent-Type: application/octet-stream" +
                "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n" +
                response.body);
  // Closes only after the pending bytes are written, so each connection serves one request.
  socket->disconnectFromHost();
}

void LoopbackHttpServer::release(const QString& path) {
  Response response = routes_.value(path);
  // Cleared in the table too, so later requests for this path are answered at once.
  response.held = false;
  routes_[path] = response;
  // Goes backwards so that removeAt does not shift entries still to be visited.
  for (qsizetype i = held_.size() - 1; i >= 0; --i) {
    if (held_[i].path != path) continue;
    // The pointer is null when the socket was destroyed while the request was held; the entry is
    // then just dropped.
    if (held_[i].socket) answer(held_[i].socket, response);
    held_.removeAt(i);
  }
}

}  // namespace morvia::test
