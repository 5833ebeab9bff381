#pragma once
// One row of a form: the field's label (above it, small and muted; or beside it, in a
// column 120 px wide), the field, a help line and the field's message under it (each
// hidden while empty). `FormTextField` is the row of a text field, one line or a box of
// several, with the check that fills its message; a one-line field may carry a muted
// suffix ("%") and, through its frame, the parts a feature adds (an icon, a button).
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace morvia {

class FieldFrame;

class FormRow : public QWidget {
  Q_OBJECT
 public:
  enum class Label { above, beside };
  static constexpr int kBesideLabelWidth = 120;

  FormRow(const QString& label, QWidget* field, Label placement = Label::above, QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  QWidget* field() const { return field_; }
  void setLabel(const QString& label);
  void setHelp(const QString& help);
  // The field's message; empty hides it. A field in an outline (`FieldFrame`) is
  // outlined in the error colour while there is one.
  void setError(const QString& message);
  QString errorText() const;
  QLabel* errorLabel() const { return error_; }

 protected:
  // For a row whose field is built after the row (`FormTextField`).
  FormRow(const QString& label, Label placement, QWidget* parent);
  void setField(QWidget* field);
  // The field's value changed while its message showed: the message goes.
  virtual void mendedField();

 private:
  Label placement_;
  QBoxLayout* fieldColumn_ = nullptr;
  QLabel* label_ = nullptr;
  QWidget* field_ = nullptr;
  QLabel* help_ = nullptr;
  QLabel* error_ = nullptr;
};

class FormTextField : public FormRow {
  Q_OBJECT
 public:
  using Check = std::function<std::optional<QString>(const QString&)>;

  // `lines` above 1 makes a box of several lines (`GrowingTextBox`) that shows that many
  // at least and grows with its text.
  FormTextField(const QString& label, const QString& hint = {}, int lines = 1, QWidget* parent = nullptr);
  // A one-line field with its label placed as asked (beside it in a settings card).
  FormTextField(const QString& label, Label placement, const QString& hint = {}, QWidget* parent = nullptr);

  // The one-line input (none for a box of several lines).
  QLineEdit* lineEdit() const { return edit_; }
  QPlainTextEdit* textBox() const { return box_; }
  QWidget* input() const;
  // The outline of the one-line input (none for a box), whose row takes extra parts.
  FieldFrame* frame() const { return frame_; }
  // A muted text after the input, inside its outline (one line only).
  void setSuffix(const QString& suffix);
  QString text() const;
  void setText(const QString& text);
  void setCheck(Check check) { check_ = std::move(check); }
  // Runs the check and shows or clears its message; true when there is none.
  bool validate();
  // Shows `message` under the field and outlines it in the error colour; none clears
  // both. True when there is none.
  bool showError(const std::optional<QString>& message);

 protected:
  void mendedField() override;

 private:
  void buildInput(const QString& label, const QString& hint, int lines);

  FieldFrame* frame_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* box_ = nullptr;
  Check check_;
};

}  // namespace morvia
