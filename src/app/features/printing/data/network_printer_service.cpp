/*
 * Sends raw bytes to a printer over TCP, or only tests that it accepts a connection. Each request
 * creates its own job, which moves from connecting through writing and closing to done, driven by
 * socket signals and a timer. The caller holds just the future; the job frees itself once that is
 * settled. A connection test skips writing and closing.
 */
#include "features/printing/domain/escpos_test_ticket.h"
#include "features/printing/domain/printer_transports.h"
#include "platform/future.h"

#include <QtCore/QPromise>
#include <QtNetwork/QTcpSocket>

namespace morvia {

namespace {

// One connection to a network printer, from connect to close. It settles its promise
// exactly once and then deletes itself with its socket, so no connection outlives the
// request whatever way it ends.
class NetworkPrintJob : public QObject {
 public:
  // The promise is started here, so the job must be followed by start(), the call that leads to
  // its settling and deletion.
  NetworkPrintJob(std::shared_ptr<Clock> clock, QString host, int port, std::optional<QByteArray> bytes)
      : clock_(std::move(clock)), host_(std::move(host)), port_(port), bytes_(std::move(bytes)) {
    promise_.start();
  }

  Future<void> start() {
    // Taken first, because the port check below can settle the promise before start() returns.
    QFuture<void> future = promise_.future();
    socket_ = new QTcpSocket(this);
    connect(socket_, &QTcpSocket::connected, this, [this] { onConnected(); });
    connect(socket_, &QTcpSocket::bytesWritten, this, [this] { onBytesWritten(); });
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
      // A disconnect counts as success only after all the bytes were handed over.
      if (phase_ == Phase::closing) succeed();
    });
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
      // The printer hanging up while we close is the close we were waiting for.
      if (phase_ == Phase::closing && error == QAbstractSocket::RemoteHostClosedError) {
        succeed();
        return;
      }
      fail(NetworkPrinterService::friendlyMessage(host_, port_, socket_->errorString()));
    });
    timer_ = clock_->after(NetworkPrinterService::kConnectTimeoutMs, this, [this] {
      if (phase_ == Phase::connecting) fail(NetworkPrinterService::friendlyMessage(host_, port_, QString()));
    });
    // Checked before the cast to 16 bits, where 65537 would wrap round to port 1. It comes after
    // the socket and timer are set up because fail() ends in finish(), which uses both.
    if (port_ < 1 || port_ > 65535) {
      fail(NetworkPrinterService::friendlyMessage(host_, port_, QStringLiteral("puerto inválido")));
      return future;
    }
    socket_->connectToHost(host_, static_cast<quint16>(port_));
    return future;
  }

 private:
  enum class Phase { connecting, writing, closing, done };

  void onConnected() {
    if (phase_ != Phase::connecting) return;
    timer_.cancel();
    if (!bytes_) {  // a connection test: nothing to write
      succeed();
      return;
    }
    // Set before write(), so that a bytesWritten signal finds the phase it expects.
    phase_ = Phase::writing;
    if (!bytes_->isEmpty() && socket_->write(*bytes_) != bytes_->size()) {
      fail(NetworkPrinterService::friendlyMessage(host_, port_, socket_->errorString()));
      return;
    }
    // Called directly for an empty array, which triggers no bytesWritten; with data still queued
    // it returns and waits for the signal.
    onBytesWritten();
  }

  void onBytesWritten() {
    // Qt may report a large ticket in pieces: with 10000 bytes queued and 6000 sent, 4000 remain
    // and the job keeps waiting.
    if (phase_ != Phase::writing || socket_->bytesToWrite() > 0) return;
    // The phase changes first, since disconnectFromHost() may emit disconnected at once and the
    // handler ignores it in any other phase.
    phase_ = Phase::closing;
    // A printer slow to hang up still counts as printed, because the socket's buffer is already
    // empty.
    timer_ = clock_->after(NetworkPrinterService::kCloseTimeoutMs, this, [this] { succeed(); });
    socket_->disconnectFromHost();
    if (phase_ == Phase::closing && socket_->state() == QAbstractSocket::UnconnectedState) succeed();
  }

  void succeed() {
    if (phase_ == Phase::done) return;
    phase_ = Phase::done;
    promise_.finish();
    finish();
  }

  void fail(const QString& message) {
    if (phase_ == Phase::done) return;
    phase_ = Phase::done;
    promise_.setException(std::make_exception_ptr(PrinterException(message)));
    promise_.finish();
    finish();
  }

  // Runs once, behind the done check of succeed() and fail(). The signals are cut before abort()
  // so that it cannot call back into the job, and deletion is deferred because a socket signal may
  // still be on the stack.
  void finish() {
    timer_.cancel();
    socket_->disconnect(this);
    socket_->abort();
    deleteLater();
  }

  std::shared_ptr<Clock> clock_;
  QString host_;
  int port_;
  std::optional<QByteArray> bytes_;  // none for a connection test
  QPromise<void> promise_;
  QTcpSocket* socket_ = nullptr;
  TimerHandle timer_;
  Phase phase_ = Phase::connecting;
};

}  // namespace

NetworkPrinterService::NetworkPrinterService(std::shared_ptr<Clock> clock, QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {}

// A blank error becomes "sin respuesta": host "caja" and port 9100 give "No se pudo conectar con
// caja:9100 (sin respuesta)."
QString NetworkPrinterService::friendlyMessage(const QString& host, int port, const QString& error) {
  const QString reason = error.trimmed().isEmpty() ? QStringLiteral("sin respuesta") : error.trimmed();
  return QStringLiteral("No se pudo conectar con %1:%2 (%3).").arg(host).arg(port).arg(reason);
}

Future<void> NetworkPrinterService::printBytes(const PrinterDevice& device, const QByteArray& bytes) {
  return (new NetworkPrintJob(clock_, device.address, device.port, bytes))->start();
}

Future<void> NetworkPrinterService::printTest(const PrinterDevice& device) {
  return printBytes(device, EscPos::testTicket());
}

Future<void> NetworkPrinterService::testConnection(const QString& host, int port) {
  // No bytes at all, unlike an empty array, makes the job succeed as soon as it connects.
  return (new NetworkPrintJob(clock_, host, port, std::nullopt))->start();
}

}  // namespace morvia
