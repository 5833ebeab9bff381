/*
 * Prints raw bytes and lists printers over USB and Bluetooth through the platform plugin, and
 * routes a print job to the service for the device's connection type. Devices are turned into the
 * plugin's own record on the way in, and its listings into `PrinterDevice` on the way out.
 * Failures leave as a `PrinterException` with text for the user: USB appends the underlying error
 * text to a prefix, while Bluetooth puts a fixed sentence in place of foreign errors. Bluetooth
 * jobs are chains in which connecting comes before printing, and the power and permission checks
 * before listing.
 */
#include "core/providers/future_steps.h"
#include "features/printing/domain/escpos_test_ticket.h"
#include "features/printing/domain/printer_transports.h"
#include "platform/future.h"
#include "platform/thermal_printers_service.h"

namespace morvia {

namespace {

// The text of a failure as the plugin gave it: its own message, or the text of an error
// that was not one of ours.
QString thermalErrorText(const Failure& failure) {
  // The detail wins only for a foreign error that has one. A `PrinterException`, or a failure with
  // an empty detail, gives its message.
  if (!failure.detail().isEmpty() && !failure.is<PrinterException>()) return failure.detail();
  return failure.message();
}

// Only the name and address travel to the plugin; the device's port is left out.
platform::ThermalPrinter pluginPrinter(platform::ThermalPrinterType type, const PrinterDevice& device) {
  return platform::ThermalPrinter{type, device.name, device.address};
}

QList<PrinterDevice> devicesFrom(const QList<platform::ThermalPrinter>& printers, PrinterConnectionType type,
                                 const QString& fallbackName) {
  QList<PrinterDevice> devices;
  for (const auto& p : printers) {
    PrinterDevice d;
    // An unnamed printer takes the fallback name, so several of them look alike in a list and only
    // the address tells them apart.
    d.name = p.name.isEmpty() ? fallbackName : p.name;
    d.connectionType = type;
    d.address = p.address;
    d.port = PrinterDevice::kDefaultPort;
    devices.append(d);
  }
  return devices;
}

template <class T>
Future<T> pluginMissing(const QString& message) {
  // The error travels inside the future instead of being thrown here, so a caller handles a
  // missing plugin like any other failed print or listing.
  return failedFuture<T>(std::make_exception_ptr(PrinterException(message)));
}

}  // namespace

UsbPrinterService::UsbPrinterService(std::shared_ptr<platform::ThermalPrintersService> plugin, QObject* parent)
    : QObject(parent), plugin_(std::move(plugin)) {}

Future<void> UsbPrinterService::printBytes(const PrinterDevice& device, const QByteArray& bytes) {
  const QString prefix = QStringLiteral("No se pudo imprimir en la impresora USB: ");
  if (!plugin_) return pluginMissing<void>(prefix + QStringLiteral("sin servicio de impresoras"));
  auto printed = attempt([&] { return plugin_->printBytes(pluginPrinter(platform::ThermalPrinterType::Usb, device), bytes); });
  // Throwing from the recovery handler replaces the error while the future stays failed. A plugin
  // error with the text "timeout" would reach the user as "No se pudo imprimir en la impresora
  // USB: timeout".
  return recoverOnUi(printed, this, [prefix](const Failure& f) { throw PrinterException(prefix + thermalErrorText(f)); });
}

Future<QList<PrinterDevice>> UsbPrinterService::listPrinters() {
  const QString prefix = QStringLiteral("No se pudieron listar las impresoras USB: ");
  if (!plugin_) return pluginMissing<QList<PrinterDevice>>(prefix + QStringLiteral("sin servicio de impresoras"));
  auto listed = attempt([&] { return plugin_->listPrinters(platform::ThermalPrinterType::Usb); });
  return thenOnUi(
      listed, this,
      [](const QList<platform::ThermalPrinter>& printers) {
        return devicesFrom(printers, PrinterConnectionType::usb, QStringLiteral("Impresora USB"));
      },
      [prefix](const Failure& f) -> QList<PrinterDevice> { throw PrinterException(prefix + thermalErrorText(f)); });
}

Future<void> UsbPrinterService::printTest(const PrinterDevice& device) { return printBytes(device, EscPos::testTicket()); }

BluetoothPrinterService::BluetoothPrinterService(std::shared_ptr<platform::ThermalPrintersService> plugin,
                                                 QObject* parent)
    : QObject(parent), plugin_(std::move(plugin)) {}

Future<void> BluetoothPrinterService::printBytes(const PrinterDevice& device, const QByteArray& bytes) {
  const QString failedText = QStringLiteral("No se pudo imprimir en la impresora Bluetooth.");
  if (!plugin_) return pluginMissing<void>(failedText);
  const auto printer = pluginPrinter(platform::ThermalPrinterType::Bluetooth, device);
  // The later step captures this copy, not `this`, so the plugin stays alive until the chain is
  // done with it.
  auto plugin = plugin_;
  auto connected = attempt([&] { return plugin->connectPrinter(printer); });
  auto printed = thenOnUi(connected, this, [plugin, printer, bytes](bool ok) {
    // A refused connection is reported as `false`, not as an error, so it is turned into an
    // exception here; otherwise the bytes would be sent to an unconnected printer.
    if (!ok) throw PrinterException(QStringLiteral("No se pudo conectar con la impresora Bluetooth."));
    return attempt([&] { return plugin->printBytes(printer, bytes); });
  });
  return recoverOnUi(printed, this, [failedText](const Failure& f) {
    // The connection text thrown above is a `PrinterException` and survives unchanged. The text of
    // a foreign error is dropped in favour of the fixed sentence.
    if (f.is<PrinterException>()) throw PrinterException(f.message());
    throw PrinterException(failedText);
  });
}

Future<QList<PrinterDevice>> BluetoothPrinterService::listPrinters() {
  const QString failedText = QStringLiteral("No se pudieron listar las impresoras Bluetooth.");
  // Without a plugin the listing gives the same message as a radio that is off.
  if (!plugin_) return pluginMissing<QList<PrinterDevice>>(QStringLiteral("El Bluetooth está desactivado."));
  auto plugin = plugin_;
  auto on = attempt([&] { return plugin->isBluetoothOn(); });
  // Being unable to read the power state counts as Bluetooth off, so the second handler throws the
  // same text as the `false` answer. The permission check is not started in either case.
  auto checked = thenOnUi(
      on, this,
      [plugin](bool isOn) {
        if (!isOn) throw PrinterException(QStringLiteral("El Bluetooth está desactivado."));
        return attempt([&] { return plugin->checkBluetoothPermissions(); });
      },
      [](const Failure&) -> Future<bool> { throw PrinterException(QStringLiteral("El Bluetooth está desactivado.")); });
  auto listed = thenOnUi(checked, this, [plugin](bool) {
    return attempt([&] { return plugin->listPrinters(platform::ThermalPrinterType::Bluetooth); });
  });
  return thenOnUi(
      listed, this,
      [](const QList<platform::ThermalPrinter>& printers) {
        return devicesFrom(printers, PrinterConnectionType::bluetooth, QStringLiteral("Impresora Bluetooth"));
      },
      [failedText](const Failure& f) -> QList<PrinterDevice> {
        // The "desactivado" message from the earlier step passes through here and keeps its
        // wording, since it is already a `PrinterException`.
        if (f.is<PrinterException>()) throw PrinterException(f.message());
        throw PrinterException(failedText);
      });
}

Future<void> BluetoothPrinterService::printTest(const PrinterDevice& device) {
  return printBytes(device, EscPos::testTicket());
}

PrinterDispatch::PrinterDispatch(std::shared_ptr<NetworkPrinterService> network, std::shared_ptr<UsbPrinterService> usb,
                                 std::shared_ptr<BluetoothPrinterService> bluetooth)
    : network_(std::move(network)), usb_(std::move(usb)), bluetooth_(std::move(bluetooth)) {}

// Network devices leave the switch by `break`, so the last line also takes a connection type that
// matches no case. The matching service must be non-null, as it is dereferenced unchecked.
Future<void> PrinterDispatch::printBytes(const PrinterDevice& device, const QByteArray& bytes) {
  switch (device.connectionType) {
    case PrinterConnectionType::usb: return usb_->printBytes(device, bytes);
    case PrinterConnectionType::bluetooth: return bluetooth_->printBytes(device, bytes);
    case PrinterConnectionType::network: break;
  }
  return network_->printBytes(device, bytes);
}

}  // namespace morvia
