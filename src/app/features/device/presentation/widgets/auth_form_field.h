#pragma once
// A labelled text field of the sign-in and recovery forms: the label above, the
// outlined line edit with an optional leading icon and an optional eye button that
// shows or hides the text, an optional note below, and the validation error.
#include <QtCore/QString>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace morvia {

class FieldFrame;

class AuthFormField : public QWidget {
  Q_OBJECT
 public:
  struct EyeTooltips {
    QString whileHidden;
    QString whileShown;
  };

  AuthFormField(const QString& label, QWidget* parent = nullptr);

  QLineEdit* lineEdit() const { return edit_; }
  QString text() const;
  // A leading icon drawn before the text, in the muted colour.
  void setLeadingIcon(const QPixmap& icon);
  void setNote(const QString& note);
  // Adds the eye button; its presses go to `onToggle`.
  void addEyeButton(EyeTooltips tooltips, std::function<void()> onToggle);
  QToolButton* eyeButton() const { return eye_; }
  // Hides or shows the text (and sets the eye's tooltip to match).
  void setObscured(bool obscured);

  // Runs the rule: an empty result is valid. Shows the result under the field.
  bool validate(const std::function<QString(const QString&)>& rule);
  void clearError();
  QString errorText() const;

  // Disables the text entry; the eye button stays active.
  void setInputEnabled(bool enabled);

 private:
  FieldFrame* frame_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QLabel* icon_ = nullptr;
  QLabel* note_ = nullptr;
  QLabel* error_ = nullptr;
  QToolButton* eye_ = nullptr;
  EyeTooltips tooltips_;
};

}  // namespace morvia
