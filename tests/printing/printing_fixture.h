#pragma once
// The suite's helpers: a stand-in for the platform's USB and Bluetooth printer service,
// a loopback TCP printer that records what it receives, and a listener that never
// answers (for the connection time-out).
#include "platform/thermal_printers_service.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>
#include <QtNetwork/QTcpServer>

#include <memory>
#include <optional>

namespace morvia::test {

// Answers as told and records every request in order ("on", "permissions", "list usb",
// "connect <address>", "print <address>").
class FakeThermalPrinters final : public platform::ThermalPrintersService {
 public:
  bool bluetoothOn = true;
  bool connects = true;
  QList<platform::ThermalPrinter> usb;
  QList<platform::ThermalPrinter> bluetooth;
  std::optional<QString> listError;
  std::optional<QString> printError;
  QStringList calls;
  QList<QByteArray> printed;

  QFuture<bool> isBluetoothOn() override;
  QFuture<bool> checkBluetoothPermissions() override;
  QFuture<QList<platform::ThermalPrinter>> listPrinters(platform::ThermalPrinterType type) override;
  QFuture<bool> connectPrinter(const platform::ThermalPrinter& printer) override;
  QFuture<void> printBytes(const platform::ThermalPrinter& printer, const QByteArray& bytes) override;
};

// A network printer on 127.0.0.1: accepts connections and keeps what each one sent
// until the sender closed it.
class LoopbackPrinter : public QObject {
 public:
  LoopbackPrinter();
  int port() const { return server_.serverPort(); }
  QList<QByteArray> received;  // one entry per connection, complete once closed
  int connections = 0;
  int closed = 0;

 private:
  QTcpServer server_;
};

// A port on 127.0.0.1 whose listen queue is already full: a new connection is never
// answered, as with a printer that is switched off behind a router.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  int port() const { return port_; }
  bool ok() const { return listenFd_ >= 0; }

 private:
  int listenFd_ = -1;
  QList<int> fillers_;
  int port_ = 0;
};

// A port on 127.0.0.1 where nothing listens.
int closedLoopbackPort();

}  // namespace morvia::test
