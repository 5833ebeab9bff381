#pragma once
// Ticket printers attached to this machine. USB printers are the kernel's printer class
// devices (/dev/usb/lp0, lp1, ...), named from the IEEE 1284 identity the kernel
// reads from them; the bytes are written to the device file off the UI thread. No
// Bluetooth printing is offered here: Bluetooth reads as off and printing over it fails
// with a text that can be shown.
#include "platform/future.h"
#include "platform/thermal_printers_service.h"

#include <QtCore/QString>

namespace morvia::runner {

class DesktopThermalPrinters : public platform::ThermalPrintersService {
  Q_OBJECT
 public:
  static const char* const kBluetoothUnavailable;

  // `deviceFolder` holds the lp devices; `classFolder` their sysfs entries
  // (<classFolder>/lpN/device/ieee1284_id). Tests point both at folders of their own.
  explicit DesktopThermalPrinters(QString deviceFolder = QStringLiteral("/dev/usb"),
                                  QString classFolder = QStringLiteral("/sys/class/usbmisc"), QObject* parent = nullptr);

  Future<bool> isBluetoothOn() override;
  Future<bool> checkBluetoothPermissions() override;
  Future<QList<platform::ThermalPrinter>> listPrinters(platform::ThermalPrinterType type) override;
  Future<bool> connectPrinter(const platform::ThermalPrinter& printer) override;
  // Only to a device of the printer folder (an "lp" followed by digits); any other
  // address is refused without being opened.
  Future<void> printBytes(const platform::ThermalPrinter& printer, const QByteArray& bytes) override;

  // "MFG:EPSON;MDL:TM-T20II;..." gives "EPSON TM-T20II"; empty when neither is there.
  static QString nameFromDeviceId(const QString& ieee1284Id);

 private:
  QString deviceFolder_;
  QString classFolder_;
};

}  // namespace morvia::runner
