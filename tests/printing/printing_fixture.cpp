/*
 * Plays the printer's side of the printing tests at three depths: the platform's printer service,
 * a Bluetooth link and TCP sockets on loopback. The service fake records a call and returns a
 * finished future, while the link fake queues its answer for the event loop. What a link is asked
 * is kept in the stack that made it, so that stack must outlive its links. The TCP printer needs a
 * running event loop, whereas the silent listener uses plain sockets and leaves its connections
 * unaccepted.
 */
#include "printing_fixture.h"

#include "platform/future.h"
#include "platform/ready_future.h"

#include <QtNetwork/QTcpSocket>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace morvia::test {

Future<bool> FakeThermalPrinters::isBluetoothOn() {
  calls << QStringLiteral("on");
  return readyFuture(bluetoothOn);
}

Future<bool> FakeThermalPrinters::checkBluetoothPermissions() {
  calls << QStringLiteral("permissions");
  return readyFuture(true);
}

// The request is recorded before the error is looked at, so failed listings appear in the calls
// too. One error setting serves both printer types.
Future<QList<platform::ThermalPrinter>> FakeThermalPrinters::listPrinters(platform::ThermalPrinterType type) {
  const bool isUsb = type == platform::ThermalPrinterType::Usb;
  calls << (isUsb ? QStringLiteral("list usb") : QStringLiteral("list bluetooth"));
  if (listError)
    return failedFuture<QList<platform::ThermalPrinter>>(std::make_exception_ptr(std::runtime_error(listError->toStdString())));
  return readyFuture(isUsb ? usb : bluetooth);
}

Future<bool> FakeThermalPrinters::connectPrinter(const platform::ThermalPrinter& printer) {
  calls << QStringLiteral("connect ") + printer.address;
  // A refused connection is a finished future holding false, not a failed one.
  return readyFuture(connects);
}

Future<void> FakeThermalPrinters::printBytes(const platform::ThermalPrinter& printer, const QByteArray& bytes) {
  calls << QStringLiteral("print ") + printer.address;
  // On failure the bytes are not added to the printed list, though the call itself is recorded.
  if (printError) return failedFuture<void>(std::make_exception_ptr(std::runtime_error(printError->toStdString())));
  printed << bytes;
  return readyFuture();
}

void FakeBluetoothStack::Link::open(const QString& toAddress, int toChannel, Events events) {
  stack_.calls << QStringLiteral("open %1 %2").arg(toAddress).arg(toChannel);
  events_ = std::move(events);
  if (stack_.open == Open::silent) return;
  const bool connects = stack_.open == Open::connects;
  // Queued so that open() returns before its answer arrives. The link is the context object, so Qt
  // drops the answer if the link is deleted first. The outcome was fixed above, and changing the
  // stack's setting now affects only later opens.
  QMetaObject::invokeMethod(
      this,
      [this, connects] {
        if (connects && events_.connected) events_.connected();
        if (!connects && events_.failed) events_.failed(QStringLiteral("Host is down"));
      },
      Qt::QueuedConnection);
}

void FakeBluetoothStack::Link::write(const QByteArray& bytes) {
  stack_.calls << QStringLiteral("write %1").arg(bytes.size());
  // Bytes count as received even when the write then fails or stalls.
  stack_.received += bytes;
  if (stack_.write == Write::stalls) return;
  const bool drains = stack_.write == Write::drains;
  QMetaObject::invokeMethod(
      this,
      [this, drains] {
        if (drains && events_.drained) events_.drained();
        if (!drains && events_.failed) events_.failed(QStringLiteral("Connection reset by peer"));
      },
      Qt::QueuedConnection);
}

void FakeBluetoothStack::Link::close() {
  stack_.calls << QStringLiteral("close");
  // Forgetting the callbacks silences an answer that is still queued: it finds them empty and does
  // nothing.
  events_ = Events();
}

Future<bool> FakeBluetoothStack::isPoweredOn() { return readyFuture(poweredOn); }

Future<QList<platform::ThermalPrinter>> FakeBluetoothStack::pairedDevices() { return readyFuture(paired); }

RfcommLink* FakeBluetoothStack::createLink(QObject* parent) {
  return new Link(*this, parent);
}

LoopbackPrinter::LoopbackPrinter() {
  // Port 0 lets the system pick a free port, which port() then reports.
  if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen on loopback");
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (auto* socket = server_.nextPendingConnection()) {
      // The handlers keep an index, because a reference into the list could dangle when a later
      // connection makes it grow.
      const int index = static_cast<int>(received.size());
      received.append(QByteArray());
      ++connections;
      connect(socket, &QTcpSocket::readyRead, this, [this, socket, index] { received[index] += socket->readAll(); });
      connect(socket, &QTcpSocket::disconnected, this, [this, socket, index] {
        // The last bytes are taken before the connection counts as closed, so a test that waits
        // for the count can then read the whole entry.
        received[index] += socket->readAll();
        ++closed;
        socket->deleteLater();
      });
    }
  });
}

SilentListener::SilentListener() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // The port is known only after binding, so it is read back last. If a step fails, the descriptor
  // becomes -1 and ok() reports false.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 0) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(listenFd_);
    listenFd_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
  // Fill the queue: with a backlog of 0 the kernel keeps one finished connection, and
  // then drops every new handshake, so a later connect waits for an answer that never
  // comes.
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, since an ordinary connect would hang here as soon as the queue is full.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    // Kept open until the destructor so that they go on holding the queue.
    fillers_.append(fd);
  }
  ::usleep(50 * 1000);
}

SilentListener::~SilentListener() {
  for (int fd : fillers_) ::close(fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

int closedLoopbackPort() {
  QTcpServer probe;
  // Listening on port 0 obtains a free number, and closing the server leaves that port with no
  // listener.
  probe.listen(QHostAddress::LocalHost, 0);
  const int port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace morvia::test
