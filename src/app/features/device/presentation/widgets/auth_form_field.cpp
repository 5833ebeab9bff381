/*
 * Adds a leading icon and a show/hide button to a text field. A click only calls the owner's
 * callback; the text changes when setObscured is called, which sets echo mode, icon and tooltip
 * together. No separate flag is kept: the line edit's echo mode is the state.
 */
#include "features/device/presentation/widgets/auth_form_field.h"

#include "core/theme/app_theme.h"
#include "core/widgets/field_frame.h"
#include "features/device/presentation/widgets/form_icons.h"

#include <QtGui/QIcon>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace morvia {

AuthFormField::AuthFormField(const QString& label, QWidget* parent) : FormTextField(label, {}, 1, parent) {}

void AuthFormField::setLeadingIcon(const QPixmap& icon) {
  // The label is made on the first call; later calls only swap its picture.
  if (!icon_) {
    icon_ = new QLabel(frame());
    icon_->setProperty("muted", true);
    frame()->row()->insertWidget(0, icon_);
  }
  icon_->setPixmap(icon);
}

void AuthFormField::addEyeButton(EyeTooltips tooltips, std::function<void()> onToggle) {
  tooltips_ = std::move(tooltips);
  eye_ = new QToolButton(frame());
  eye_->setAutoRaise(true);
  eye_->setCursor(Qt::PointingHandCursor);
  eye_->setFocusPolicy(Qt::NoFocus);
  frame()->row()->addWidget(eye_);
  connect(eye_, &QToolButton::clicked, this, [onToggle = std::move(onToggle)] { onToggle(); });
  // Comes last because it needs the button and the stored tooltips; the starting look follows the
  // current echo mode.
  setObscured(lineEdit()->echoMode() == QLineEdit::Password);
}

void AuthFormField::setObscured(bool obscured) {
  lineEdit()->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  // Without an eye button only the echo mode changes.
  if (eye_) {
    const QColor muted = AppTheme::of(this).colors.onSurfaceVariant;
    eye_->setIcon(QIcon(formIconPixmap(obscured ? FormIcon::eye : FormIcon::eyeOff, muted)));
    const QString tip = obscured ? tooltips_.whileHidden : tooltips_.whileShown;
    eye_->setToolTip(tip);
    eye_->setAccessibleName(tip);
  }
}

}  // namespace morvia
