#pragma once
// The filled "Guardar" of a settings card: while its save runs it is disabled and shows
// a small spinner in place of its text.
#include <QtWidgets/QPushButton>

namespace morvia {

class BusyIndicator;

class SettingsSaveButton : public QPushButton {
  Q_OBJECT
 public:
  explicit SettingsSaveButton(QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  BusyIndicator* spinner() const { return spinner_; }

 private:
  BusyIndicator* spinner_ = nullptr;
  bool busy_ = false;
};

}  // namespace morvia
