#pragma once
// A text field of the sign-in, recovery and device forms: the kit's labelled field with
// an optional leading icon and an optional eye button that shows or hides the text.
#include "core/widgets/form_row.h"

#include <QtCore/QString>
#include <QtGui/QPixmap>

#include <functional>

class QLabel;
class QToolButton;

namespace morvia {

class AuthFormField : public FormTextField {
  Q_OBJECT
 public:
  struct EyeTooltips {
    QString whileHidden;
    QString whileShown;
  };

  explicit AuthFormField(const QString& label, QWidget* parent = nullptr);

  // A leading icon drawn before the text, in the muted colour.
  void setLeadingIcon(const QPixmap& icon);
  // Adds the eye button; its presses go to `onToggle`. It stays active while the
  // text entry is disabled.
  void addEyeButton(EyeTooltips tooltips, std::function<void()> onToggle);
  QToolButton* eyeButton() const { return eye_; }
  // Hides or shows the text (and sets the eye's tooltip to match).
  void setObscured(bool obscured);

 private:
  QLabel* icon_ = nullptr;
  QToolButton* eye_ = nullptr;
  EyeTooltips tooltips_;
};

}  // namespace morvia
