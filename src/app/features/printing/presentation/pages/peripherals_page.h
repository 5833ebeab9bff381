#pragma once
// The settings tab "Periféricos": the devices at the counter of this terminal.
#include <QtWidgets/QWidget>

namespace morvia {

class Scope;
class PrinterSettingsCard;

class PeripheralsPage : public QWidget {
  Q_OBJECT
 public:
  explicit PeripheralsPage(Scope& scope, QWidget* parent = nullptr);
  PrinterSettingsCard* printerCard() const { return printer_; }

 private:
  PrinterSettingsCard* printer_ = nullptr;
};

}  // namespace morvia
