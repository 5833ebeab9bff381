/*
 * Swaps the button's text for a centred spinner while a save runs, and disables the button so that
 * a second press cannot start another save.
 */
#include "features/settings/presentation/widgets/settings_save_button.h"

#include "core/widgets/busy_indicator.h"

#include <QtWidgets/QHBoxLayout>

namespace morvia {

namespace {
const QString kSettingsSaveText = QStringLiteral("Guardar");
}

SettingsSaveButton::SettingsSaveButton(QWidget* parent) : QPushButton(kSettingsSaveText, parent) {
  setProperty("variant", QStringLiteral("filled"));
  // Inside a dialog, Enter in a field does not trigger it as an auto-default button.
  setAutoDefault(false);
  // Keeps its width while the text gives way to the spinner.
  setMinimumWidth(sizeHint().width());
  spinner_ = new BusyIndicator(18, 2, this);
  spinner_->hide();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(spinner_, 0, Qt::AlignCenter);
}

void SettingsSaveButton::setBusy(bool busy) {
  busy_ = busy;
  setEnabled(!busy);
  // The width set in the constructor holds here, where the empty text would shrink the size hint.
  setText(busy ? QString() : kSettingsSaveText);
  spinner_->setVisible(busy);
}

}  // namespace morvia
