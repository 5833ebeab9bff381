#pragma once
// Recovers a password in two steps: the e-mail asks the server for a 6-digit code, then
// the code and a new password replace the old one. A resend waits out the server's
// countdown, timed by the injectable clock.
#include "core/providers/clock.h"
#include "core/providers/failure.h"
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace morvia {

class AuthFormField;
class AuthRepository;
class ModalOverlay;

class ForgotPasswordDialog : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kContentWidth = 420;

  // Opens the dialog modally over `context` (a tap outside does not close it). The
  // result is true when the password was changed; false or none otherwise.
  static Future<std::optional<bool>> show(QWidget* context, Scope& scope, const QString& initialEmail);
  static Future<std::optional<bool>> show(QWidget* context, std::shared_ptr<AuthRepository> repository,
                                           std::shared_ptr<Clock> clock, const QString& initialEmail);
  // The dialog now open, if any (for the tests).
  static ForgotPasswordDialog* current();

  ForgotPasswordDialog(std::shared_ptr<AuthRepository> repository, std::shared_ptr<Clock> clock,
                       const QString& initialEmail, QWidget* parent = nullptr);
  ~ForgotPasswordDialog() override;

  AuthFormField* emailField() const { return email_; }
  AuthFormField* codeField() const { return code_; }
  AuthFormField* newPasswordField() const { return newPassword_; }
  AuthFormField* repeatField() const { return repeat_; }
  QPushButton* resendButton() const { return resend_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* primaryButton() const { return primary_; }
  QLabel* sentText() const { return sentText_; }
  QLabel* errorLabel() const { return error_; }
  bool codeSent() const { return codeSent_; }
  bool isBusy() const { return busy_; }
  int secondsLeft() const { return secondsLeft_; }

 private:
  void attach(ModalOverlay* overlay);
  void sendCode();
  void submit();
  void startCountdown(int seconds);
  void setBusy(bool busy);
  void setError(const QString& message);
  void failWith(const Failure& failure);
  void toggleObscure();
  void render();

  std::shared_ptr<AuthRepository> repository_;
  std::shared_ptr<Clock> clock_;
  QPointer<ModalOverlay> overlay_;
  bool open_ = true;

  AuthFormField* email_ = nullptr;
  AuthFormField* code_ = nullptr;
  AuthFormField* newPassword_ = nullptr;
  AuthFormField* repeat_ = nullptr;
  QStackedWidget* steps_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* sentText_ = nullptr;
  QPushButton* resend_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* primary_ = nullptr;
  QWidget* spinner_ = nullptr;

  TimerHandle timer_;
  bool codeSent_ = false;
  qint64 codeValiditySeconds_ = 0;
  int secondsLeft_ = 0;
  bool busy_ = false;
  bool obscure_ = true;
  QString errorMessage_;
};

}  // namespace morvia
