#pragma once
// The account sheet of the title bar's account button: who is signed in, the
// terminal's store (and switching it when allowed), the theme, the password change by a
// code sent by e-mail, and signing out.
#include "core/providers/failure.h"
#include "core/providers/modal_guard.h"
#include "core/providers/scope.h"
#include "platform/clock.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace morvia {

class UserRepository;

struct UserPreferencesSheet {
  // Opens the sheet over `context` and returns at once; a second call while it is open
  // does nothing. Completes when the sheet closes (false when it was already open).
  static Future<bool> show(Scope& scope, QWidget* context);
  static ModalGuard& guard();
};

// The password-change dialog's content. Before a code is sent it offers "Enviar
// código"; after, the code and the new password twice, with a resend that counts down
// the server's wait. Nothing typed here is ever logged.
class ChangePasswordDialog : public QWidget {
 public:
  // Opens the dialog, which a click beside it does not close; true once the password
  // was changed, false otherwise.
  static Future<bool> show(Scope& scope, QWidget* context);

  ChangePasswordDialog(std::shared_ptr<UserRepository> users, std::shared_ptr<Clock> clock, QWidget* parent = nullptr);
  ~ChangePasswordDialog() override;

  // Called with true after a successful change, false on "Cancelar".
  std::function<void(bool)> onFinished;

  bool codeSent() const { return maskedEmail_.has_value(); }
  int secondsLeft() const { return secondsLeft_; }
  bool isBusy() const { return busy_; }
  QLabel* errorLabel() const { return error_; }
  QLabel* introLabel() const { return intro_; }
  QLineEdit* codeField() const { return code_; }
  QLineEdit* passwordField() const { return password_; }
  QLineEdit* repeatField() const { return repeat_; }
  QPushButton* resendButton() const { return resend_; }
  QPushButton* primaryButton() const { return primary_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void sendCode();
  void submit();
  void startCountdown(int seconds);
  void render();
  void showFailure(const Failure& failure);

  std::shared_ptr<UserRepository> users_;
  std::shared_ptr<Clock> clock_;
  std::optional<QString> maskedEmail_;
  int validitySeconds_ = 0;
  int secondsLeft_ = 0;
  bool busy_ = false;
  bool obscured_ = true;
  TimerHandle countdown_;
  QLabel* intro_ = nullptr;
  QWidget* codeForm_ = nullptr;
  QLineEdit* code_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* repeat_ = nullptr;
  QLabel* codeMessage_ = nullptr;
  QLabel* passwordMessage_ = nullptr;
  QLabel* repeatMessage_ = nullptr;
  QPushButton* visibility_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* resend_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* primary_ = nullptr;
  QWidget* spinner_ = nullptr;
};

}  // namespace morvia
