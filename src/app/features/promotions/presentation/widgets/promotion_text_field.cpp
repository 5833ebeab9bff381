/*
 * Builds a form field as a column of label, framed line edit, optional help and error message, and
 * checks its text on request. Typing triggers no check here: validate passes the current text to
 * the validator and sets the message and the frame's error look together.
 */
#include "features/promotions/presentation/widgets/promotion_text_field.h"

#include "core/widgets/field_frame.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace morvia {

PromotionTextField::PromotionTextField(const QString& label, const QString& help, const QString& suffix,
                                       QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(makeFieldLabel(label, this));
  frame_ = new FieldFrame(this);
  frame_->row()->setContentsMargins(20, 12, 20, 12);
  edit_ = FieldFrame::embeddedLineEdit(frame_);
  edit_->setAccessibleName(label);
  frame_->row()->addWidget(edit_, 1);
  if (!suffix.isEmpty()) {
    auto* tail = new QLabel(suffix, frame_);
    tail->setProperty("muted", true);
    frame_->row()->addWidget(tail);
  }
  column->addWidget(frame_);
  if (!help.isEmpty()) {
    help_ = new QLabel(help, this);
    help_->setProperty("muted", true);
    help_->setWordWrap(true);
    help_->setContentsMargins(12, 0, 0, 0);
    column->addWidget(help_);
  }
  error_ = makeFieldError(this);
  error_->setContentsMargins(12, 0, 0, 0);
  column->addWidget(error_);
}

QString PromotionTextField::text() const { return edit_->text(); }
void PromotionTextField::setText(const QString& text) { edit_->setText(text); }

bool PromotionTextField::validate() {
  // Without a validator any text passes. The presence of a message decides, not its content, so an
  // empty one still marks the frame and returns false.
  const std::optional<QString> message = validator_ ? validator_(edit_->text()) : std::nullopt;
  setFieldError(error_, message.value_or(QString()));
  frame_->setError(message.has_value());
  return !message;
}

// isHidden tells whether the label itself was hidden; isVisible would also be false while the
// surrounding form is not on screen.
QString PromotionTextField::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

}  // namespace morvia
