#pragma once
// A settings card's body by the organisation settings' state: the spinner while they
// load, the settings error view with "Reintentar" when that failed, the form with its
// "Guardar" once loaded; and the snack bar of a finished save.
#include "features/settings/presentation/providers/settings_notifier.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace morvia {

class Clock;
class SettingsErrorView;
class SettingsSaveButton;

class SettingsStateView {
 public:
  // Adds the spinner and the empty form to `column` (a layout of `card`); the error view
  // goes below them when needed.
  SettingsStateView(QWidget* card, QVBoxLayout* column, std::function<void()> retry, Clock* clock);

  // The card puts its fields here, then ends the form with addSaveRow.
  QVBoxLayout* formColumn() const { return formColumn_; }
  // "Guardar" at the right under the fields, running `save` when pressed.
  SettingsSaveButton* addSaveRow(std::function<void()> save);

  // Shows the part for `state` (a running save keeps "Guardar" busy) and gives the
  // loaded state, or null.
  const SettingsLoaded* show(const SettingsState& state);
  SettingsErrorView* errorView() const { return error_; }
  QWidget* loadingView() const { return loading_; }
  QWidget* form() const { return form_; }

 private:
  QVBoxLayout* column_;
  QWidget* loading_ = nullptr;
  QWidget* form_ = nullptr;
  QVBoxLayout* formColumn_ = nullptr;
  SettingsSaveButton* save_ = nullptr;
  std::function<void()> retry_;
  Clock* clock_;
  QPointer<SettingsErrorView> error_;
};

}  // namespace morvia
