#pragma once
// The ways a ticket reaches the chosen printer: raw TCP for network printers and the
// platform's thermal-printer service for USB and Bluetooth ones. Every failure is a
// PrinterException with a Spanish message that the screens show unchanged.
#include "core/providers/clock.h"
#include "features/printing/domain/printer_device.h"
#include "features/tickets/domain/printer_exception.h"
#include "platform/future.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QObject>

#include <memory>

namespace morvia {

namespace platform {
class ThermalPrintersService;
}

// Raw TCP (port 9100 unless set otherwise): connect within 5 s, write everything, close
// and wait at most 5 s for the close; the socket never outlives the request.
class NetworkPrinterService : public QObject {
 public:
  static constexpr qint64 kConnectTimeoutMs = 5000;
  static constexpr qint64 kCloseTimeoutMs = 5000;

  explicit NetworkPrinterService(std::shared_ptr<Clock> clock, QObject* parent = nullptr);

  [[nodiscard]] Future<void> printBytes(const PrinterDevice& device, const QByteArray& bytes);
  [[nodiscard]] Future<void> printTest(const PrinterDevice& device);
  // Opens a connection and closes it at once; nothing is written.
  [[nodiscard]] Future<void> testConnection(const QString& host, int port);

  // "No se pudo conectar con <host>:<port> (<reason>)." with "sin respuesta" when the
  // error carries no text of its own.
  static QString friendlyMessage(const QString& host, int port, const QString& error);

 private:
  std::shared_ptr<Clock> clock_;
};

class UsbPrinterService : public QObject {
 public:
  explicit UsbPrinterService(std::shared_ptr<platform::ThermalPrintersService> plugin, QObject* parent = nullptr);

  [[nodiscard]] Future<void> printBytes(const PrinterDevice& device, const QByteArray& bytes);
  [[nodiscard]] Future<QList<PrinterDevice>> listPrinters();
  [[nodiscard]] Future<void> printTest(const PrinterDevice& device);

 private:
  std::shared_ptr<platform::ThermalPrintersService> plugin_;
};

class BluetoothPrinterService : public QObject {
 public:
  explicit BluetoothPrinterService(std::shared_ptr<platform::ThermalPrintersService> plugin,
                                   QObject* parent = nullptr);

  // Connects first, every time; the plugin keeps or drops the link as it sees fit.
  [[nodiscard]] Future<void> printBytes(const PrinterDevice& device, const QByteArray& bytes);
  // Fails with "El Bluetooth está desactivado." while Bluetooth is off.
  [[nodiscard]] Future<QList<PrinterDevice>> listPrinters();
  [[nodiscard]] Future<void> printTest(const PrinterDevice& device);

 private:
  std::shared_ptr<platform::ThermalPrintersService> plugin_;
};

// Sends a stream to the transport of the printer's connection type; errors pass through.
class PrinterDispatch {
 public:
  PrinterDispatch(std::shared_ptr<NetworkPrinterService> network, std::shared_ptr<UsbPrinterService> usb,
                  std::shared_ptr<BluetoothPrinterService> bluetooth);
  virtual ~PrinterDispatch() = default;

  [[nodiscard]] virtual Future<void> printBytes(const PrinterDevice& device, const QByteArray& bytes);

 private:
  std::shared_ptr<NetworkPrinterService> network_;
  std::shared_ptr<UsbPrinterService> usb_;
  std::shared_ptr<BluetoothPrinterService> bluetooth_;
};

}  // namespace morvia
