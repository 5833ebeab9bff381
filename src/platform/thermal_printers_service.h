#pragma once
#include "platform/future.h"
#include "platform/platform_registry.h"

#include <QtCore/QByteArray>
#include <QtCore/QFuture>
#include <QtCore/QList>

namespace morvia::platform {

enum class ThermalPrinterType { Usb, Bluetooth };

// A thermal ticket printer as the service reports it.
struct ThermalPrinter {
  ThermalPrinterType type = ThermalPrinterType::Usb;
  QString name;     // may be empty
  QString address;  // the USB address or the Bluetooth address, as the service reports it
};

// Thermal ticket printers over USB and Bluetooth (network printers are reached over TCP
// by App itself). The five requests App makes of a printer service; failures of listing and
// printing finish the future with a std::runtime_error whose text may be shown.
class MORVIA_PLATFORM_EXPORT ThermalPrintersService : public PlatformService {
  Q_OBJECT
 public:
  using PlatformService::PlatformService;
  ~ThermalPrintersService() override;

  virtual Future<bool> isBluetoothOn() = 0;
  virtual Future<bool> checkBluetoothPermissions() = 0;
  virtual Future<QList<ThermalPrinter>> listPrinters(ThermalPrinterType type) = 0;
  // True when connected (Bluetooth; a USB printer needs no connection).
  virtual Future<bool> connectPrinter(const ThermalPrinter& printer) = 0;
  virtual Future<void> printBytes(const ThermalPrinter& printer, const QByteArray& bytes) = 0;
};

}  // namespace morvia::platform
