#pragma once
// Bluetooth ticket printers reached over RFCOMM: the machine's Bluetooth stack behind a
// small interface (radio state, paired devices, serial links), and the printer service
// built on it that the Bluetooth transport asks for its five requests.
#include "core/providers/clock.h"
#include "platform/future.h"
#include "platform/thermal_printers_service.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <functional>
#include <memory>

template <typename T>
class QPromise;

namespace morvia {

// One RFCOMM serial link to a remote device. The owner may destroy it from inside one of
// its own callbacks; nothing is reported after close() or destruction.
class RfcommLink : public QObject {
 public:
  struct Events {
    std::function<void()> connected;
    std::function<void(const QString& error)> failed;
    std::function<void()> drained;  // every byte written so far was handed to the link
  };
  using QObject::QObject;
  ~RfcommLink() override = default;
  // Reports connected or failed, possibly before returning.
  virtual void open(const QString& address, int channel, Events events) = 0;
  virtual void write(const QByteArray& bytes) = 0;
  virtual void close() = 0;
};

// What the machine's Bluetooth stack offers. A machine without an adapter (or without the
// Bluetooth service) reads as off, pairs nothing, and links that fail at once.
class BluetoothStack {
 public:
  virtual ~BluetoothStack() = default;
  [[nodiscard]] virtual Future<bool> isPoweredOn() = 0;
  // The devices paired with this machine, as name (may be empty) and "AA:BB:CC:DD:EE:FF".
  [[nodiscard]] virtual Future<QList<platform::ThermalPrinter>> pairedDevices() = 0;
  virtual RfcommLink* createLink(QObject* parent) = 0;
};

// The stack of this machine: Qt Bluetooth for the radio and the links, the Bluetooth
// service's own record of paired devices.
std::shared_ptr<BluetoothStack> makeSystemBluetoothStack();

// Bluetooth printing on top of a stack. Connecting opens RFCOMM channel 1 (the serial port
// service of ticket printers) and keeps the link for the prints that follow, until the next
// connect replaces it. Connecting and each write have a time limit on the clock; a
// connect that runs out answers no, a write that runs out fails and drops the link.
class RfcommThermalPrinters final : public platform::ThermalPrintersService {
 public:
  static constexpr int kPrinterChannel = 1;
  static constexpr qint64 kConnectTimeoutMs = 10000;
  static constexpr qint64 kWriteTimeoutMs = 10000;

  RfcommThermalPrinters(std::shared_ptr<BluetoothStack> stack, std::shared_ptr<Clock> clock, QObject* parent = nullptr);
  ~RfcommThermalPrinters() override;

  [[nodiscard]] Future<bool> isBluetoothOn() override;
  // Nothing to ask on this system: access to Bluetooth is not granted per program.
  [[nodiscard]] Future<bool> checkBluetoothPermissions() override;
  // Paired devices for Bluetooth; USB printers are not this service's business.
  [[nodiscard]] Future<QList<platform::ThermalPrinter>> listPrinters(platform::ThermalPrinterType type) override;
  // No for anything that is not a well-formed Bluetooth address, without opening a link.
  [[nodiscard]] Future<bool> connectPrinter(const platform::ThermalPrinter& printer) override;
  // Only on the link that the last connect opened to this printer.
  [[nodiscard]] Future<void> printBytes(const platform::ThermalPrinter& printer, const QByteArray& bytes) override;

 private:
  void answerConnect(bool connected);
  void failWrite(const QString& error);
  void dropLink();

  std::shared_ptr<BluetoothStack> stack_;
  std::shared_ptr<Clock> clock_;
  RfcommLink* link_ = nullptr;
  QString linkAddress_;
  bool linkUp_ = false;
  int generation_ = 0;  // of the current link; callbacks of older links are ignored
  std::shared_ptr<QPromise<bool>> connecting_;
  std::shared_ptr<QPromise<void>> writing_;
  TimerHandle timer_;
};

}  // namespace morvia
