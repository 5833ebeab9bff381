#pragma once
// A labelled text field of the customer form, one line or several, with an optional
// help line under it and its validation message (shown only when asked to validate).
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace morvia {

class FieldFrame;

class CustomerTextField : public QWidget {
  Q_OBJECT
 public:
  using Validator = std::function<std::optional<QString>(const QString&)>;

  // `lines` above 1 makes a plain-text box of that many lines.
  CustomerTextField(const QString& label, const QString& hint = {}, int lines = 1, QWidget* parent = nullptr);

  // The one-line input (none for a box of several lines).
  QLineEdit* lineEdit() const { return edit_; }
  QPlainTextEdit* textBox() const { return box_; }
  QWidget* input() const;
  QString text() const;
  void setText(const QString& text);
  void setLabel(const QString& label);
  QString label() const;
  void setHelp(const QString& help);
  void setValidator(Validator validator) { validator_ = std::move(validator); }
  // Runs the validator and shows or clears its message; true when there is none.
  bool validate();
  QString errorText() const;

 private:
  QLabel* label_ = nullptr;
  FieldFrame* frame_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QPlainTextEdit* box_ = nullptr;
  QLabel* help_ = nullptr;
  QLabel* error_ = nullptr;
  Validator validator_;
};

}  // namespace morvia
