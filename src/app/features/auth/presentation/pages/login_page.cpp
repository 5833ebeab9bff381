/*
 * Shows the sign-in form and, when the server asks for it, a second form for choosing a new
 * password. Input goes to the auth notifier, and its state changes come back through
 * onAuthChanged, which updates loading_, forcing_ and error_. render then derives the widgets'
 * visibility, texts and enabled state from those three fields and the page width, so code that
 * changes a field must call render afterwards. Both forms exist from the start, and the forced
 * change reuses the name and password still held by the sign-in form.
 */
#include "features/auth/presentation/pages/login_page.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_footer.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/morvia_logo.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/presentation/providers/auth_notifier.h"
#include "features/device/presentation/widgets/auth_form_field.h"
#include "features/auth/presentation/widgets/brand_panel.h"
#include "features/auth/presentation/widgets/forgot_password_dialog.h"
#include "features/device/presentation/widgets/form_icons.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

QColor mutedColour(const QWidget* widget) { return AppTheme::of(widget).colors.onSurfaceVariant; }

// Plain text, so that a message containing markup characters is shown literally. The row starts
// hidden and render shows it once there is an error.
QLabel* makeErrorRow(QWidget* parent) {
  auto* row = new QLabel(parent);
  row->setTextFormat(Qt::PlainText);
  row->setProperty("role", "error");
  row->setWordWrap(true);
  row->hide();
  return row;
}

}  // namespace

LoginPage::LoginPage(Scope& scope, QWidget* parent)
    : QWidget(parent),
      auth_(scope.read(authNotifierProvider)),
      passwordReset_(scope.read(passwordResetRepositoryProvider)),
      clock_(scope.read(clockProvider)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  brand_ = new BrandPanel(this);
  // Stretch 11 against the form's 9: at 1000 pixels the panel gets about 550 and the form 450.
  // With the panel hidden, the form takes the full width.
  row->addWidget(brand_, 11);

  auto* formColumn = new QWidget(this);
  auto* column = new QVBoxLayout(formColumn);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(formColumn);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* centre = new QWidget(scroll);
  auto* centreLayout = new QVBoxLayout(centre);
  centreLayout->setContentsMargins(24, 32, 24, 32);
  forms_ = new QStackedWidget(centre);
  forms_->setMaximumWidth(kFormMaxWidth);
  // The order fixes the indexes render uses: 0 for the sign-in form, 1 for the forced change.
  forms_->addWidget(buildSignInForm());
  forms_->addWidget(buildForcedForm());
  centreLayout->addStretch(1);
  centreLayout->addWidget(forms_, 0, Qt::AlignHCenter);
  centreLayout->addStretch(1);
  scroll->setWidget(centre);
  column->addWidget(scroll, 1);
  footer_ = new AppFooter(scope, formColumn);
  column->addWidget(footer_);
  row->addWidget(formColumn, 9);

  // Connected after both forms are built, because onAuthChanged ends in render, which touches the
  // widgets of both.
  connect(auth_.get(), &NotifierBase::changed, this, [this] { onAuthChanged(); });
  // The notifier may already be loading when the page opens, and no change signal would tell of
  // it.
  loading_ = auth_->state().kind == AuthState::Kind::Loading;
  password_->setObscured(obscure_);
  newPassword_->setObscured(obscure_);
  repeat_->setObscured(obscure_);
  user_->lineEdit()->setFocus();
  render();
}

// Hands the logo back through `logo`, as each form has its own and render must show or hide both.
QWidget* LoginPage::buildFormHeader(const QString& title, const QString& subtitle, QWidget* parent, MorviaLogo** logo) {
  auto* header = new QWidget(parent);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 8);
  column->setSpacing(6);
  *logo = new MorviaLogo(48, std::nullopt, header);
  column->addWidget(*logo, 0, Qt::AlignLeft);
  column->addSpacing(16);
  auto* titleLabel = new QLabel(title, header);
  titleLabel->setProperty("role", "pageTitle");
  titleLabel->setFont(AppTextStyles::pageTitle().font());
  column->addWidget(titleLabel);
  auto* sub = new QLabel(subtitle, header);
  sub->setTextFormat(Qt::PlainText);
  sub->setProperty("muted", true);
  sub->setWordWrap(true);
  column->addWidget(sub);
  return header;
}

QPushButton* LoginPage::buildMainButton(const QString& label, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setProperty("variant", "filled");
  // render empties the button's text while loading and restores it from this property, so the
  // label must be kept here too.
  button->setProperty("label", label);
  button->setMinimumHeight(48);
  auto* layout = new QHBoxLayout(button);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* spinner = new BusyIndicator(18, 2, button);
  // render finds the spinner by this name; the two must stay the same.
  spinner->setObjectName(QStringLiteral("LoginSpinner"));
  spinner->hide();
  layout->addWidget(spinner, 0, Qt::AlignCenter);
  return button;
}

QWidget* LoginPage::buildSignInForm() {
  auto* form = new QWidget(this);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(buildFormHeader(QStringLiteral("Iniciar sesión"), QStringLiteral("Ingresa con tu usuario del local."),
                                    form, &signInLogo_));

  user_ = new AuthFormField(QStringLiteral("Usuario"), form);
  user_->setLeadingIcon(iconPixmap(AppIcon::person, mutedColour(this), 20));
  user_->setCheck([](const QString& t) -> std::optional<QString> {
    // Trimmed like the name that submitSignIn sends, so a name of spaces alone is refused here.
    if (t.trimmed().isEmpty()) return QStringLiteral("Ingresa tu usuario");
    return std::nullopt;
  });
  connect(user_->lineEdit(), &QLineEdit::returnPressed, this, [this] { password_->lineEdit()->setFocus(); });
  column->addWidget(user_);

  password_ = new AuthFormField(QStringLiteral("Contraseña"), form);
  password_->setLeadingIcon(formIconPixmap(FormIcon::lock, mutedColour(this)));
  // Spaces count: the password is sent exactly as typed.
  password_->setCheck([](const QString& t) -> std::optional<QString> {
    if (t.isEmpty()) return QStringLiteral("Ingresa tu contraseña");
    return std::nullopt;
  });
  password_->addEyeButton({QStringLiteral("Mostrar contraseña"), QStringLiteral("Ocultar contraseña")},
                          [this] { toggleObscure(); });
  connect(password_->lineEdit(), &QLineEdit::returnPressed, this, [this] { submitSignIn(); });
  column->addWidget(password_);

  forgot_ = new QPushButton(QStringLiteral("¿Olvidaste tu contraseña?"), form);
  forgot_->setProperty("variant", "text");
  connect(forgot_, &QPushButton::clicked, this, [this] { openForgotPassword(); });
  column->addWidget(forgot_, 0, Qt::AlignRight);

  signInError_ = makeErrorRow(form);
  column->addWidget(signInError_);

  signIn_ = buildMainButton(QStringLiteral("Ingresar"), form);
  connect(signIn_, &QPushButton::clicked, this, [this] { submitSignIn(); });
  column->addWidget(signIn_);

  // textEdited fires for the user's typing only, not when code clears a field, so the page's own
  // clearing does not pass through here.
  for (AuthFormField* f : {user_, password_}) {
    connect(f->lineEdit(), &QLineEdit::textEdited, this, [this] { clearErrorOnEdit(); });
  }
  return form;
}

QWidget* LoginPage::buildForcedForm() {
  auto* form = new QWidget(this);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(buildFormHeader(
      QStringLiteral("Crea tu contraseña"),
      QStringLiteral("Entraste con una contraseña provisoria. Elige una propia para continuar."), form, &forcedLogo_));

  newPassword_ = new AuthFormField(QStringLiteral("Contraseña nueva"), form);
  newPassword_->setLeadingIcon(formIconPixmap(FormIcon::lock, mutedColour(this)));
  newPassword_->setHelp(QStringLiteral("Mínimo 8 caracteres"));
  newPassword_->setCheck([](const QString& t) -> std::optional<QString> {
    // Seven characters are refused, eight pass. size() counts UTF-16 units, so an emoji outside
    // the basic plane counts as two.
    if (t.size() < 8) return QStringLiteral("Usa al menos 8 caracteres");
    return std::nullopt;
  });
  newPassword_->addEyeButton({QStringLiteral("Mostrar contraseña"), QStringLiteral("Ocultar contraseña")},
                             [this] { toggleObscure(); });
  connect(newPassword_->lineEdit(), &QLineEdit::returnPressed, this, [this] { repeat_->lineEdit()->setFocus(); });
  column->addWidget(newPassword_);

  repeat_ = new AuthFormField(QStringLiteral("Repite la contraseña"), form);
  repeat_->setLeadingIcon(formIconPixmap(FormIcon::lock, mutedColour(this)));
  // Reads the other field each time it runs, so it compares with what stands there at that moment.
  repeat_->setCheck([this](const QString& t) -> std::optional<QString> {
    if (t != newPassword_->text()) return QStringLiteral("Las contraseñas no coinciden");
    return std::nullopt;
  });
  connect(repeat_->lineEdit(), &QLineEdit::returnPressed, this, [this] { submitForced(); });
  column->addWidget(repeat_);

  forcedError_ = makeErrorRow(form);
  column->addWidget(forcedError_);

  save_ = buildMainButton(QStringLiteral("Guardar y entrar"), form);
  connect(save_, &QPushButton::clicked, this, [this] { submitForced(); });
  column->addWidget(save_);

  back_ = new QPushButton(QStringLiteral("Volver"), form);
  back_->setProperty("variant", "text");
  // Going back keeps the password typed in the sign-in form; only a completed change clears it.
  connect(back_, &QPushButton::clicked, this, [this] { leaveForcedChange(false); });
  column->addWidget(back_, 0, Qt::AlignHCenter);

  for (AuthFormField* f : {newPassword_, repeat_}) {
    connect(f->lineEdit(), &QLineEdit::textEdited, this, [this] { clearErrorOnEdit(); });
  }
  return form;
}

QLabel* LoginPage::errorRow() const { return forcing_ ? forcedError_ : signInError_; }

QWidget* LoginPage::formLogo() const { return forcing_ ? forcedLogo_ : signInLogo_; }

// The width decides between the brand panel and the small logos, so each resize renders again.
void LoginPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  render();
}

void LoginPage::onAuthChanged() {
  // A copy, because the reset() calls below replace the notifier's state while the message is
  // still needed.
  const AuthState state = auth_->state();
  loading_ = state.kind == AuthState::Kind::Loading;
  switch (state.kind) {
    case AuthState::Kind::PasswordChangeRequired:
      // The form switches before the focus is set, since a field on the hidden form could not take
      // it.
      forcing_ = true;
      error_.clear();
      render();
      newPassword_->lineEdit()->setFocus();
      auth_->reset();
      return;
    case AuthState::Kind::Failure: {
      // Kept in the page's own field so that the row still shows the message after the notifier
      // has been reset.
      error_ = state.message;
      render();
      SnackBar::show(this, state.message, SnackBarKind::error, std::nullopt, clock_.get());
      auth_->reset();
      return;
    }
    default:
      render();
      return;
  }
}

// Enter in the password field and the button both end here; the loading test keeps a second
// submission from starting during the first.
void LoginPage::submitSignIn() {
  if (loading_) return;
  bool valid = user_->validate();
  // validate() stands before && so that it runs even when the name was refused, and both fields
  // show their errors at once.
  valid = password_->validate() && valid;
  if (!valid) return;
  setError(QString());
  // The answer is not used here: the outcome reaches the page through onAuthChanged. The name is
  // trimmed, the password is not.
  onNotifierAnswer(auth_->signIn(user_->text().trimmed(), password_->text()), this, [](const auto&...) {});
}

void LoginPage::submitForced() {
  if (loading_) return;
  bool valid = newPassword_->validate();
  valid = repeat_->validate() && valid;
  const QString typed = newPassword_->text();
  if (!valid) return;
  setError(QString());
  QPointer<LoginPage> self(this);
  onNotifierAnswer(
      auth_->changeForcedPassword(user_->text().trimmed(), password_->text(), typed), this,
      [self](bool changed) {
        // Only a successful change leaves the form; after a refusal the user stays there and can
        // correct the fields.
        if (self && changed) self->leaveForcedChange(true);
      });
}

// `clearPassword` is true after a successful change, when the old password in the sign-in form no
// longer serves, and false for the way back.
void LoginPage::leaveForcedChange(bool clearPassword) {
  newPassword_->lineEdit()->clear();
  repeat_->lineEdit()->clear();
  newPassword_->setError(QString());
  repeat_->setError(QString());
  if (clearPassword) password_->lineEdit()->clear();
  forcing_ = false;
  error_.clear();
  render();
}

void LoginPage::openForgotPassword() {
  if (loading_) return;
  const QString user = user_->text().trimmed();
  // Only a name with an @ is offered as the e-mail: "ana" opens the dialog empty, "ana@local"
  // fills it in.
  const QString email = user.contains(QLatin1Char('@')) ? user : QString();
  QPointer<LoginPage> self(this);
  onAnswer(
      ForgotPasswordDialog::show(this, passwordReset_, clock_, email), this,
      [self](const std::optional<bool>& changed) {
        // A dialog closed without a result gives no value, which counts as no change. The page may
        // also be gone by then.
        if (!self || !changed.value_or(false)) return;
        self->password_->lineEdit()->clear();
        self->setError(QString());
        SnackBar::show(self, QStringLiteral("Contraseña actualizada. Ya puedes ingresar."), std::nullopt,
                       self->clock_.get(), 4000);
      });
}

// One flag serves the three password fields, so revealing the text in one form also reveals it in
// the other.
void LoginPage::toggleObscure() {
  obscure_ = !obscure_;
  for (AuthFormField* f : {password_, newPassword_, repeat_}) f->setObscured(obscure_);
}

void LoginPage::setError(const QString& message) {
  error_ = message;
  render();
}

void LoginPage::clearErrorOnEdit() {
  // Spares a render for each key typed while no error is showing.
  if (!error_.isEmpty()) setError(QString());
}

// Can run at any time and any number of times, since it sets each widget from the current fields.
// The order matters in one place: the focused field must be noted before the fields are disabled.
void LoginPage::render() {
  const bool wide = width() >= kWideFrom;
  brand_->setVisible(wide);
  signInLogo_->setVisible(!wide);
  forcedLogo_->setVisible(!wide);
  forms_->setCurrentIndex(forcing_ ? 1 : 0);

  // Both rows get the message, but the stack shows only the current form's row.
  for (QLabel* row : {signInError_, forcedError_}) {
    row->setText(QStringLiteral("\u26A0  ") + error_);
    row->setVisible(!error_.isEmpty());
  }
  // Disabling the fields while signing in takes the focus away: give it back to the
  // field that had it, so that the user can correct and press Enter again.
  if (loading_) {
    QWidget* focused = QApplication::focusWidget();
    // Focus outside the page is not remembered, so the page does not pull it in when loading ends.
    if (focused && isAncestorOf(focused)) focusBeforeLoading_ = focused;
  }
  for (AuthFormField* f : {user_, password_, newPassword_, repeat_}) f->lineEdit()->setEnabled(!loading_);
  forgot_->setEnabled(!loading_);
  back_->setEnabled(!loading_);
  for (QPushButton* button : {signIn_, save_}) {
    button->setEnabled(!loading_);
    button->setText(loading_ ? QString() : button->property("label").toString());
    if (auto* spinner = button->findChild<QWidget*>(QStringLiteral("LoginSpinner"))) spinner->setVisible(loading_);
  }
  if (!loading_ && focusBeforeLoading_) {
    QPointer<QWidget> target = focusBeforeLoading_;
    // Cleared before use, so that a later render, such as one from a resize, does not move the
    // focus again.
    focusBeforeLoading_.clear();
    // Disabling moved the focus to whatever was left (or nowhere): take it back, unless
    // the user has gone elsewhere meanwhile.
    QWidget* now = QApplication::focusWidget();
    if (target->isVisible() && target->isEnabled() && (!now || now == this || isAncestorOf(now)))
      target->setFocus(Qt::OtherFocusReason);
  }
}

}  // namespace morvia
