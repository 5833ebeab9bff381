#pragma once
// The decoration of a text field, for fields made of several parts (an icon, a prefix,
// an embedded line edit, a trailing button): the rounded outline that turns green and
// thicker while any part has the focus, red on error; the label above it and the error
// text below it. Styled by the theme through the properties field/focused/error/dense.
#include <QtWidgets/QFrame>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace morvia {

class FieldFrame : public QFrame {
  Q_OBJECT
 public:
  explicit FieldFrame(QWidget* parent = nullptr);

  // The row inside the outline; add the parts to it.
  QHBoxLayout* row() const { return row_; }
  void setDense(bool dense);
  // Marks the outline as having an error (or not).
  void setError(bool error);
  bool hasError() const { return error_; }
  bool isFocused() const { return focused_; }

  // A line edit without its own outline, for use inside the frame.
  static QLineEdit* embeddedLineEdit(QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void setFocused(bool focused);

 private:
  void repolish();
  void watch(QObject* child);

  QHBoxLayout* row_ = nullptr;
  bool focused_ = false;
  bool error_ = false;
};

// A label above a field: small and muted.
QLabel* makeFieldLabel(const QString& text, QWidget* parent = nullptr);
// The error line below a field: small, in the error colour, hidden while empty.
QLabel* makeFieldError(QWidget* parent = nullptr);
void setFieldError(QLabel* errorLabel, const QString& text);

}  // namespace morvia
