#include "features/device/presentation/widgets/auth_form_field.h"

#include "core/theme/app_theme.h"
#include "core/widgets/field_frame.h"
#include "features/device/presentation/widgets/form_icons.h"

#include <QtGui/QIcon>

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

AuthFormField::AuthFormField(const QString& label, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(makeFieldLabel(label, this));
  frame_ = new FieldFrame(this);
  icon_ = new QLabel(frame_);
  icon_->setProperty("muted", true);
  icon_->hide();
  edit_ = FieldFrame::embeddedLineEdit(frame_);
  edit_->setAccessibleName(label);
  frame_->row()->addWidget(icon_);
  frame_->row()->addWidget(edit_, 1);
  column->addWidget(frame_);
  note_ = new QLabel(this);
  note_->setTextFormat(Qt::PlainText);
  note_->setProperty("muted", true);
  QFont noteFont = note_->font();
  noteFont.setPixelSize(12);
  note_->setFont(noteFont);
  note_->hide();
  column->addWidget(note_);
  error_ = makeFieldError(this);
  column->addWidget(error_);
}

QString AuthFormField::text() const { return edit_->text(); }

void AuthFormField::setLeadingIcon(const QPixmap& icon) {
  icon_->setPixmap(icon);
  icon_->show();
}

void AuthFormField::setNote(const QString& note) {
  note_->setText(note);
  note_->setVisible(!note.isEmpty());
}

void AuthFormField::addEyeButton(EyeTooltips tooltips, std::function<void()> onToggle) {
  tooltips_ = std::move(tooltips);
  eye_ = new QToolButton(frame_);
  eye_->setAutoRaise(true);
  eye_->setCursor(Qt::PointingHandCursor);
  eye_->setFocusPolicy(Qt::NoFocus);
  frame_->row()->addWidget(eye_);
  connect(eye_, &QToolButton::clicked, this, [onToggle = std::move(onToggle)] { onToggle(); });
  setObscured(edit_->echoMode() == QLineEdit::Password);
}

void AuthFormField::setObscured(bool obscured) {
  edit_->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
  if (eye_) {
    const QColor muted = AppTheme::of(this).colors.onSurfaceVariant;
    eye_->setIcon(QIcon(formIconPixmap(obscured ? FormIcon::eye : FormIcon::eyeOff, muted)));
    const QString tip = obscured ? tooltips_.whileHidden : tooltips_.whileShown;
    eye_->setToolTip(tip);
    eye_->setAccessibleName(tip);
  }
}

bool AuthFormField::validate(const std::function<QString(const QString&)>& rule) {
  const QString message = rule(edit_->text());
  setFieldError(error_, message);
  frame_->setError(!message.isEmpty());
  return message.isEmpty();
}

void AuthFormField::clearError() {
  setFieldError(error_, QString());
  frame_->setError(false);
}

QString AuthFormField::errorText() const { return error_->text(); }

void AuthFormField::setInputEnabled(bool enabled) { edit_->setEnabled(enabled); }

}  // namespace morvia
