#pragma once
// The suite's helpers: a stand-in for the platform's USB and Bluetooth printer service,
// a loopback TCP printer that records what it receives, and a listener that never
// answers (for the connection time-out).
#include "features/printing/domain/rfcomm_printers.h"
#include "platform/future.h"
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

  Future<bool> isBluetoothOn() override;
  Future<bool> checkBluetoothPermissions() override;
  Future<QList<platform::ThermalPrinter>> listPrinters(platform::ThermalPrinterType type) override;
  Future<bool> connectPrinter(const platform::ThermalPrinter& printer) override;
  Future<void> printBytes(const platform::ThermalPrinter& printer, const QByteArray& bytes) override;
};

// A Bluetooth stack with a radio and paired devices as told, whose links answer as told:
// on the next turn of the event loop, or never. Links may be gone once used: what they
// were asked stays with the stack.
class FakeBluetoothStack final : public BluetoothStack {
 public:
  enum class Open { connects, refuses, silent };
  enum class Write { drains, fails, stalls };

  class Link final : public RfcommLink {
   public:
    Link(FakeBluetoothStack& stack, QObject* parent) : RfcommLink(parent), stack_(stack) {}
    void open(const QString& address, int channel, Events events) override;
    void write(const QByteArray& bytes) override;
    void close() override;

   private:
    FakeBluetoothStack& stack_;
    Events events_;
  };

  bool poweredOn = true;
  QList<platform::ThermalPrinter> paired;
  Open open = Open::connects;
  Write write = Write::drains;
  // What the links were asked, in order: "open <address> <channel>", "write <n>", "close".
  QStringList calls;
  QByteArray received;  // every byte written to any link

  Future<bool> isPoweredOn() override;
  Future<QList<platform::ThermalPrinter>> pairedDevices() override;
  RfcommLink* createLink(QObject* parent) override;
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
