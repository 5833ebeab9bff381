#pragma once
// A settings card's body by the organisation settings' state: the spinner while they
// load, the settings error view with "Reintentar" when that failed, the form once
// loaded; and the snack bar of a finished save.
#include "features/settings/presentation/providers/settings_notifier.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>

class QVBoxLayout;

namespace morvia {

class Clock;
class SettingsErrorView;

class SettingsStateView {
 public:
  // `loading` and `form` are in `column`; the error view is added to it when needed.
  SettingsStateView(QVBoxLayout* column, QWidget* loading, QWidget* form, std::function<void()> retry, Clock* clock);

  // Shows the part for `state` and gives the loaded state, or null.
  const SettingsLoaded* show(const SettingsState& state);
  SettingsErrorView* errorView() const { return error_; }

 private:
  QVBoxLayout* column_;
  QWidget* loading_;
  QWidget* form_;
  std::function<void()> retry_;
  Clock* clock_;
  QPointer<SettingsErrorView> error_;
};

}  // namespace morvia
