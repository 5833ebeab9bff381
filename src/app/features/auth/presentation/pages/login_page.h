#pragma once
// The page of "/login": the sign-in form, or the form that replaces a provisional
// password when the server asks for it, beside the brand panel on wide windows. It
// never navigates itself: the stored session makes the router leave "/login".
#include "core/providers/clock.h"
#include "core/providers/scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace morvia {

class AppFooter;
class AuthFormField;
class AuthNotifier;
class AuthRepository;
class BrandPanel;
class MorviaLogo;

class LoginPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kWideFrom = 900;
  static constexpr int kFormMaxWidth = 380;

  explicit LoginPage(Scope& scope, QWidget* parent = nullptr);

  // Sign-in form.
  AuthFormField* userField() const { return user_; }
  AuthFormField* passwordField() const { return password_; }
  QPushButton* signInButton() const { return signIn_; }
  QPushButton* forgotButton() const { return forgot_; }
  // Forced-change form.
  AuthFormField* newPasswordField() const { return newPassword_; }
  AuthFormField* repeatField() const { return repeat_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* backButton() const { return back_; }

  bool isForcing() const { return forcing_; }
  bool isLoading() const { return loading_; }
  bool isObscured() const { return obscure_; }
  QString errorMessage() const { return error_; }
  // The error row of the form shown now.
  QLabel* errorRow() const;
  BrandPanel* brandPanel() const { return brand_; }
  // The logo on top of the form (shown only without the brand panel).
  QWidget* formLogo() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildSignInForm();
  QWidget* buildForcedForm();
  QWidget* buildFormHeader(const QString& title, const QString& subtitle, QWidget* parent, MorviaLogo** logo);
  QPushButton* buildMainButton(const QString& label, QWidget* parent);
  void onAuthChanged();
  void submitSignIn();
  void submitForced();
  void leaveForcedChange(bool clearPassword);
  void openForgotPassword();
  void toggleObscure();
  void setError(const QString& message);
  void clearErrorOnEdit();
  void render();

  std::shared_ptr<AuthNotifier> auth_;
  std::shared_ptr<AuthRepository> passwordReset_;
  std::shared_ptr<Clock> clock_;

  BrandPanel* brand_ = nullptr;
  QStackedWidget* forms_ = nullptr;
  MorviaLogo* signInLogo_ = nullptr;
  MorviaLogo* forcedLogo_ = nullptr;
  AuthFormField* user_ = nullptr;
  AuthFormField* password_ = nullptr;
  AuthFormField* newPassword_ = nullptr;
  AuthFormField* repeat_ = nullptr;
  QPushButton* forgot_ = nullptr;
  QPushButton* signIn_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* back_ = nullptr;
  QLabel* signInError_ = nullptr;
  QLabel* forcedError_ = nullptr;
  AppFooter* footer_ = nullptr;

  bool obscure_ = true;
  bool forcing_ = false;
  bool loading_ = false;
  QString error_;
  QPointer<QWidget> focusBeforeLoading_;
};

}  // namespace morvia
