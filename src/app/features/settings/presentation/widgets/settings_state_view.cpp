#include "features/settings/presentation/widgets/settings_state_view.h"

#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"

#include <QtWidgets/QVBoxLayout>

namespace morvia {

SettingsStateView::SettingsStateView(QVBoxLayout* column, QWidget* loading, QWidget* form, std::function<void()> retry,
                                     Clock* clock)
    : column_(column), loading_(loading), form_(form), retry_(std::move(retry)), clock_(clock) {}

const SettingsLoaded* SettingsStateView::show(const SettingsState& state) {
  loading_->setVisible(std::holds_alternative<SettingsLoading>(state));
  if (error_) {
    error_->hide();
    error_->deleteLater();
    error_ = nullptr;
  }
  if (const auto* failure = std::get_if<SettingsFailure>(&state)) {
    error_ = new SettingsErrorView(failure->message, retry_, form_->parentWidget());
    column_->addWidget(error_);
  }
  const SettingsLoaded* loaded = std::get_if<SettingsLoaded>(&state);
  form_->setVisible(loaded != nullptr);
  if (!loaded) return nullptr;
  if (loaded->saved) SnackBar::show(form_, QStringLiteral("Configuración guardada"), std::nullopt, clock_);
  if (loaded->saveError) SnackBar::show(form_, *loaded->saveError, SnackBarKind::error, std::nullopt, clock_);
  return loaded;
}

}  // namespace morvia
