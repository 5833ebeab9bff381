#include "core/widgets/form_row.h"

#include "core/widgets/field_frame.h"
#include "core/widgets/growing_text_box.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

FormRow::FormRow(const QString& label, QWidget* field, Label placement, QWidget* parent)
    : FormRow(label, placement, parent) {
  setField(field);
}

FormRow::FormRow(const QString& label, Label placement, QWidget* parent) : QWidget(parent), placement_(placement) {
  fieldColumn_ = new QVBoxLayout;
  fieldColumn_->setContentsMargins(0, 0, 0, 0);
  fieldColumn_->setSpacing(4);
  if (placement == Label::above) {
    label_ = makeFieldLabel(label, this);
    fieldColumn_->addWidget(label_);
    setLayout(fieldColumn_);
    // Rows side by side share a height: one showing a message under its field is
    // taller, and its neighbour keeps its label at the top (centred, it sat lower).
    fieldColumn_->setAlignment(Qt::AlignTop);
  } else {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    label_ = new QLabel(label, this);
    label_->setFixedWidth(kBesideLabelWidth);
    label_->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 500;"));
    row->addWidget(label_);
    row->addLayout(fieldColumn_, 1);
  }
  help_ = new QLabel(this);
  help_->setProperty("muted", true);
  help_->setWordWrap(true);
  help_->hide();
  fieldColumn_->addWidget(help_);
  error_ = makeFieldError(this);
  fieldColumn_->addWidget(error_);
}

void FormRow::setField(QWidget* field) {
  field_ = field;
  field->setParent(this);
  // Above the help line and the message. Beside its label, a field that cannot grow (a
  // row of pills) keeps to the left: without the alignment the column would centre it.
  const bool grows = field->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag;
  const Qt::Alignment align = placement_ == Label::beside && !grows ? Qt::AlignLeft : Qt::Alignment();
  fieldColumn_->insertWidget(fieldColumn_->indexOf(help_), field, 0, align);
  // The message is about the value it was shown for: once the value changes, by the user
  // or by the program (a slug filled from the name), it goes; the next check says again
  // what is still wrong.
  const auto mended = [this] {
    if (!error_->text().isEmpty()) mendedField();
  };
  auto* line = qobject_cast<QLineEdit*>(field);
  if (!line) line = field->findChild<QLineEdit*>();
  auto* box = qobject_cast<QPlainTextEdit*>(field);
  if (!box && !line) box = field->findChild<QPlainTextEdit*>();
  if (line) connect(line, &QLineEdit::textChanged, this, mended);
  else if (box) connect(box, &QPlainTextEdit::textChanged, this, mended);
}

void FormRow::mendedField() { setError(QString()); }

void FormRow::setLabel(const QString& label) { label_->setText(label); }

void FormRow::setHelp(const QString& help) {
  help_->setText(help);
  help_->setVisible(!help.isEmpty());
}

void FormRow::setError(const QString& message) {
  if (auto* frame = qobject_cast<FieldFrame*>(field_)) frame->setError(!message.isEmpty());
  setFieldError(error_, message);
}

QString FormRow::errorText() const { return error_->text(); }

FormTextField::FormTextField(const QString& label, const QString& hint, int lines, QWidget* parent)
    : FormRow(label, Label::above, parent) {
  buildInput(label, hint, lines);
}

FormTextField::FormTextField(const QString& label, Label placement, const QString& hint, QWidget* parent)
    : FormRow(label, placement, parent) {
  buildInput(label, hint, 1);
}

void FormTextField::buildInput(const QString& label, const QString& hint, int lines) {
  if (lines > 1) {
    // The theme draws the box's own rounded outline. It shows `lines` lines at least and
    // grows with its text: the form around it scrolls, not the box.
    auto* box = new GrowingTextBox;
    box->setLines(lines, std::max(lines, GrowingTextBox::kMaxLines));
    box_ = box;
    box_->setPlaceholderText(hint);
    setField(box_);
  } else {
    frame_ = new FieldFrame;
    edit_ = FieldFrame::embeddedLineEdit(frame_);
    edit_->setPlaceholderText(hint);
    frame_->row()->addWidget(edit_);
    setField(frame_);
  }
  // Read out by screen readers in place of the label above, which is not its buddy.
  input()->setAccessibleName(label);
}

void FormTextField::setSuffix(const QString& suffix) {
  if (!frame_ || suffix.isEmpty()) return;
  auto* tail = new QLabel(suffix, frame_);
  tail->setProperty("muted", true);
  frame_->row()->addWidget(tail);
}

QWidget* FormTextField::input() const { return box_ ? static_cast<QWidget*>(box_) : edit_; }

QString FormTextField::text() const { return box_ ? box_->toPlainText() : edit_->text(); }

void FormTextField::setText(const QString& text) {
  if (box_)
    box_->setPlainText(text);
  else
    edit_->setText(text);
}

bool FormTextField::validate() { return showError(check_ ? check_(text()) : std::nullopt); }

void FormTextField::mendedField() {
  // A check of its own says whether the new value mended it (a RUT still short keeps it).
  if (check_) validate();
  else setError(QString());
}

bool FormTextField::showError(const std::optional<QString>& message) {
  setError(message.value_or(QString()));
  return !message;
}

}  // namespace morvia
