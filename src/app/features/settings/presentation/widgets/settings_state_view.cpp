/*
 * Switches a settings card between spinner, error panel and form according to the state passed to
 * show. The spinner and form are built once and only shown or hidden, while the error panel is
 * made anew for each failure. The card owns the widgets, so this object must not be used after the
 * card is gone.
 */
#include "features/settings/presentation/widgets/settings_state_view.h"

#include "core/widgets/busy_indicator.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"
#include "features/settings/presentation/widgets/settings_save_button.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

SettingsStateView::SettingsStateView(QWidget* card, QVBoxLayout* column, std::function<void()> retry, Clock* clock)
    : column_(column), retry_(std::move(retry)), clock_(clock) {
  loading_ = new QWidget(card);
  auto* spinnerRow = new QHBoxLayout(loading_);
  spinnerRow->setContentsMargins(0, 16, 0, 16);
  spinnerRow->addStretch(1);
  spinnerRow->addWidget(new BusyIndicator(32, 3, loading_));
  spinnerRow->addStretch(1);
  column_->addWidget(loading_);

  form_ = new QWidget(card);
  formColumn_ = new QVBoxLayout(form_);
  formColumn_->setContentsMargins(0, 0, 0, 0);
  formColumn_->setSpacing(12);
  column_->addWidget(form_);
}

// Call it once, after the fields: the row goes to the end of the form, and show updates only the
// button made last.
SettingsSaveButton* SettingsStateView::addSaveRow(std::function<void()> save) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  save_ = new SettingsSaveButton(form_);
  QObject::connect(save_, &QPushButton::clicked, save_, std::move(save));
  buttons->addWidget(save_);
  formColumn_->addLayout(buttons);
  return save_;
}

const SettingsLoaded* SettingsStateView::show(const SettingsState& state) {
  loading_->setVisible(std::holds_alternative<SettingsLoading>(state));
  if (error_) {
    error_->hide();
    // The state may change from within a press of the panel's own button, whose signal is then
    // still running, so deletion waits for the event loop. Hiding it first removes it from view at
    // once.
    error_->deleteLater();
    error_ = nullptr;
  }
  if (const auto* failure = std::get_if<SettingsFailure>(&state)) {
    // The retry function is copied, not moved, because a later failure needs it again.
    error_ = new SettingsErrorView(failure->message, retry_, form_->parentWidget());
    column_->addWidget(error_);
  }
  const SettingsLoaded* loaded = std::get_if<SettingsLoaded>(&state);
  form_->setVisible(loaded != nullptr);
  // The pointer returned below points into the caller's state and is valid only as long as that
  // state is unchanged.
  if (!loaded) return nullptr;
  if (save_) save_->setBusy(loaded->isSaving);
  if (loaded->saved) SnackBar::show(form_, QStringLiteral("Configuración guardada"), std::nullopt, clock_);
  if (loaded->saveError) SnackBar::show(form_, *loaded->saveError, SnackBarKind::error, std::nullopt, clock_);
  return loaded;
}

}  // namespace morvia
