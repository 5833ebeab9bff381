#include "features/customers/presentation/widgets/customer_text_field.h"

#include "core/widgets/field_frame.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

CustomerTextField::CustomerTextField(const QString& label, const QString& hint, int lines, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  label_ = makeFieldLabel(label, this);
  column->addWidget(label_);
  if (lines > 1) {
    // The theme draws the box's own rounded outline.
    box_ = new QPlainTextEdit(this);
    box_->setPlaceholderText(hint);
    box_->setTabChangesFocus(true);
    // Tall enough for its lines and for the theme's rounded corners (radius 24). The
    // theme's own minimum height would win over a fixed height, so this one is a rule
    // too (the content height: the box less its padding and border).
    const int height = std::max(64, box_->fontMetrics().lineSpacing() * lines + 30);
    box_->setStyleSheet(QStringLiteral("QPlainTextEdit { min-height: %1px; }").arg(height - 22));
    box_->setMaximumHeight(height);
    column->addWidget(box_);
  } else {
    frame_ = new FieldFrame(this);
    edit_ = FieldFrame::embeddedLineEdit(frame_);
    edit_->setPlaceholderText(hint);
    frame_->row()->addWidget(edit_);
    column->addWidget(frame_);
  }
  help_ = new QLabel(this);
  help_->setProperty("muted", true);
  help_->setWordWrap(true);
  help_->hide();
  column->addWidget(help_);
  error_ = makeFieldError(this);
  column->addWidget(error_);
}

QWidget* CustomerTextField::input() const { return box_ ? static_cast<QWidget*>(box_) : edit_; }

QString CustomerTextField::text() const { return box_ ? box_->toPlainText() : edit_->text(); }

void CustomerTextField::setText(const QString& text) {
  if (box_)
    box_->setPlainText(text);
  else
    edit_->setText(text);
}

void CustomerTextField::setLabel(const QString& label) { label_->setText(label); }
QString CustomerTextField::label() const { return label_->text(); }

void CustomerTextField::setHelp(const QString& help) {
  help_->setText(help);
  help_->setVisible(!help.isEmpty());
}

bool CustomerTextField::validate() {
  const std::optional<QString> message = validator_ ? validator_(text()) : std::nullopt;
  setFieldError(error_, message.value_or(QString()));
  if (frame_) frame_->setError(message.has_value());
  return !message;
}

QString CustomerTextField::errorText() const { return error_->text(); }

}  // namespace morvia
