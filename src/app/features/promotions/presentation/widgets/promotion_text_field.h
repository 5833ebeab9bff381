#pragma once
// A labelled one-line text field of the promotion form, with an optional help line and
// suffix, and its validation message under it (shown only when asked to validate).
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace morvia {

class FieldFrame;

class PromotionTextField : public QWidget {
  Q_OBJECT
 public:
  using Validator = std::function<std::optional<QString>(const QString&)>;

  PromotionTextField(const QString& label, const QString& help = {}, const QString& suffix = {},
                     QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QString text() const;
  void setText(const QString& text);
  void setValidator(Validator validator) { validator_ = std::move(validator); }
  // Runs the validator and shows or clears its message; true when there is none.
  bool validate();
  QString errorText() const;

 private:
  FieldFrame* frame_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QLabel* help_ = nullptr;
  QLabel* error_ = nullptr;
  Validator validator_;
};

}  // namespace morvia
