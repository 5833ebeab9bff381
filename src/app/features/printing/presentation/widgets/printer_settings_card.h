/*
 * Keeps the form's state apart from the widgets that show it. The connection type decides whether
 * the typed fields or the chosen device count, and the running flags together make the card busy.
 * Private steps change that state and then redraw from it, while the public accessors expose both
 * the state and the widgets without handing over ownership.
 */
#pragma once
// The card of the printer settings: chooses, tests and stores the ticket printer of this
// machine. A network printer is typed in (address and port); USB and Bluetooth printers
// are discovered. Tests use the form as it stands; only "Guardar" and "Eliminar" change
// the stored choice.
#include "features/printing/domain/printer_device.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace morvia {

class Scope;
class SelectedPrinterNotifier;
class NetworkPrinterService;
class UsbPrinterService;
class BluetoothPrinterService;
class PillSegmentedControl;
class BusyIndicator;

class PrinterSettingsCard : public QFrame {
  Q_OBJECT
 public:
  explicit PrinterSettingsCard(Scope& scope, QWidget* parent = nullptr);
  ~PrinterSettingsCard() override;

  PrinterConnectionType connectionType() const { return type_; }
  // The printers the drop-down offers, in its order.
  const QList<PrinterDevice>& shownPrinters() const { return shown_; }
  // Empty until a USB or Bluetooth printer is picked or prefilled; a network printer never sets
  // it.
  const std::optional<PrinterDevice>& chosen() const { return chosen_; }
  // One running action is enough to hold back saving, testing and deleting.
  bool isBusy() const { return testing_ || printing_ || scanning_; }

  PillSegmentedControl* connectionChoice() const { return connection_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* ipField() const { return ip_; }
  QLineEdit* portField() const { return port_; }
  QComboBox* printerPicker() const { return picker_; }
  QLabel* noPrintersText() const { return noPrinters_; }
  QPushButton* searchButton() const { return search_; }
  QPushButton* removeButton() const { return remove_; }
  QPushButton* testConnectionButton() const { return testConnection_; }
  QPushButton* printTestButton() const { return printTest_; }
  QPushButton* saveButton() const { return save_; }

 private:
  void prefill();
  void onConnectionChanged(PrinterConnectionType type);
  void scan();
  Future<QList<PrinterDevice>> discover();
  // None means the form was invalid and the user has already been told.
  std::optional<PrinterDevice> readForm();
  void save();
  void printTest();
  void testConnection();
  void confirmRemove();
  void remove();
  void snack(const QString& text, bool error = false);
  // Must follow changes to the type, the lists or the flags; nothing redraws by itself.
  void refresh();
  static bool sameDevice(const PrinterDevice& a, const PrinterDevice& b);

  std::shared_ptr<SelectedPrinterNotifier> selected_;
  std::shared_ptr<NetworkPrinterService> network_;
  std::shared_ptr<UsbPrinterService> usb_;
  std::shared_ptr<BluetoothPrinterService> bluetooth_;

  // The starting type until a stored printer or the user sets another.
  PrinterConnectionType type_ = PrinterConnectionType::network;
  QList<PrinterDevice> discovered_;
  // The discovered printers, preceded by the chosen one when it is not among them. Its indices are
  // those of the drop-down.
  QList<PrinterDevice> shown_;
  std::optional<PrinterDevice> chosen_;
  // Once set it stays set, so the form is filled from the stored printer a single time.
  bool prefilled_ = false;
  bool testing_ = false;
  bool printing_ = false;
  bool scanning_ = false;

  // The widgets belong to Qt's parent chain, so these pointers are not deleted here.
  PillSegmentedControl* connection_ = nullptr;
  QLineEdit* name_ = nullptr;
  QWidget* networkRows_ = nullptr;
  QLineEdit* ip_ = nullptr;
  QLineEdit* port_ = nullptr;
  QWidget* discoveryRow_ = nullptr;
  QComboBox* picker_ = nullptr;
  QLabel* noPrinters_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* testConnection_ = nullptr;
  QPushButton* printTest_ = nullptr;
  QPushButton* save_ = nullptr;
  BusyIndicator* searchSpinner_ = nullptr;
  BusyIndicator* testSpinner_ = nullptr;
  BusyIndicator* printSpinner_ = nullptr;
};

}  // namespace morvia
