/*
 * Builds the objects that choose and reach a printer, each from what its builder reads out of the
 * scope. The chosen printer runs from the preference store through a datasource to a notifier. The
 * transports form a second chain: USB takes the platform's service, Bluetooth its own RFCOMM
 * client, network just the clock, and the dispatch joins the three. The two chains do not meet
 * here; the printer comes to a transport as an argument of each print request.
 */
#pragma once
// The printer choice and the transports, one of each for the process.
#include "core/providers/core_providers.h"
#include "core/providers/platform_providers.h"
#include "core/providers/preferences_provider.h"
#include "core/providers/scope.h"
#include "features/printing/domain/printer_transports.h"
#include "features/printing/domain/rfcomm_printers.h"
#include "features/printing/domain/selected_printer.h"
#include "platform/thermal_printers_service.h"

namespace morvia {

// The platform's USB printer service; null when the program registered none.
inline const Provider<platform::ThermalPrintersService> thermalPrintersPluginProvider{
    [](Scope& s) -> std::shared_ptr<platform::ThermalPrintersService> {
      return unowned(platformService<platform::ThermalPrintersService>(s, platform::service::thermalPrinters));
    },
    "thermalPrintersPluginProvider"};

// Bluetooth printers over RFCOMM through this machine's own Bluetooth stack; the
// Bluetooth transport owns this client, apart from the USB one of the platform.
inline const Provider<platform::ThermalPrintersService> bluetoothPrintersPluginProvider{
    [](Scope& s) -> std::shared_ptr<platform::ThermalPrintersService> {
      // The clock times the connect and write limits of this client. The declared return type
      // turns the concrete pointer into the interface that the provider is typed on.
      return std::make_shared<RfcommThermalPrinters>(makeSystemBluetoothStack(), s.read(clockProvider));
    },
    "bluetoothPrintersPluginProvider"};

inline const Provider<SelectedPrinterLocalDatasource> selectedPrinterDatasourceProvider{
    [](Scope& s) { return std::make_shared<SelectedPrinterLocalDatasource>(s.read(preferencesServiceProvider)); },
    "selectedPrinterDatasourceProvider"};

// Building the notifier already loads the stored printer, so the preference service must be usable
// by then.
inline const Provider<SelectedPrinterNotifier> selectedPrinterProvider{
    [](Scope& s) { return std::make_shared<SelectedPrinterNotifier>(s.read(selectedPrinterDatasourceProvider)); },
    "selectedPrinterProvider"};

inline const Provider<NetworkPrinterService> networkPrinterServiceProvider{
    [](Scope& s) { return std::make_shared<NetworkPrinterService>(s.read(clockProvider)); },
    "networkPrinterServiceProvider"};

inline const Provider<UsbPrinterService> usbPrinterServiceProvider{
    [](Scope& s) { return std::make_shared<UsbPrinterService>(s.read(thermalPrintersPluginProvider)); },
    "usbPrinterServiceProvider"};

// Both plugin providers yield the same type, so reading the USB one here would compile and send
// Bluetooth jobs to the wrong service.
inline const Provider<BluetoothPrinterService> bluetoothPrinterServiceProvider{
    [](Scope& s) { return std::make_shared<BluetoothPrinterService>(s.read(bluetoothPrintersPluginProvider)); },
    "bluetoothPrinterServiceProvider"};

inline const Provider<PrinterDispatch> printerDispatchProvider{
    [](Scope& s) {
      return std::make_shared<PrinterDispatch>(s.read(networkPrinterServiceProvider), s.read(usbPrinterServiceProvider),
                                               s.read(bluetoothPrinterServiceProvider));
    },
    "printerDispatchProvider"};

}  // namespace morvia
