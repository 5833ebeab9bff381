/*
 * Recovers a password in two steps inside one modal dialog: request a code by e-mail, then send
 * that code with a new password. The handlers change a few fields (codeSent_, busy_, secondsLeft_,
 * errorMessage_) and call render(), which derives the visible step, texts and enabled states from
 * them. Requests are asynchronous, so their answers first check that the dialog still exists and
 * is open. The future from show() yields true after a successful reset and false after Cancel.
 */
#include "features/auth/presentation/widgets/forgot_password_dialog.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "features/auth/domain/entities/auth_exception.h"
#include "features/auth/presentation/providers/auth_notifier.h"
#include "features/device/presentation/widgets/auth_form_field.h"
#include "features/device/presentation/widgets/form_icons.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QRegularExpressionValidator>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Set by the constructor; as a QPointer it turns null by itself once the dialog is destroyed.
QPointer<ForgotPasswordDialog> g_current;

const QString kGenericError = QStringLiteral("No se pudo completar la operación. Inténtalo de nuevo.");

// A loose check that only catches obvious slips: after trimming, "a@b" fails with 3 characters and
// "a@bc" passes.
std::optional<QString> emailRule(const QString& text) {
  const QString t = text.trimmed();
  if (t.contains(QLatin1Char('@')) && t.size() > 3) return std::nullopt;
  return QStringLiteral("Escribe un correo válido");
}

}  // namespace

Future<std::optional<bool>> ForgotPasswordDialog::show(QWidget* context, Scope& scope, const QString& initialEmail) {
  return show(context, scope.read(passwordResetRepositoryProvider), scope.read(clockProvider), initialEmail);
}

Future<std::optional<bool>> ForgotPasswordDialog::show(QWidget* context, std::shared_ptr<AuthRepository> repository,
                                                        std::shared_ptr<Clock> clock, const QString& initialEmail) {
  auto* content = new ForgotPasswordDialog(std::move(repository), std::move(clock), initialEmail);
  // The 48 is the content's left and right margins, 24 each.
  auto* dialog = new AppDialog(context, content, kContentWidth + 48);
  dialog->setDismissible(false);
  // Attached before the dialog is presented, so that the content hears of its closing from the
  // start.
  content->attach(dialog);
  return presentForResult<bool>(dialog);
}

ForgotPasswordDialog* ForgotPasswordDialog::current() { return g_current.data(); }

// Builds both steps up front and shows one at a time. render() comes last because it touches
// nearly every widget created here; overlay_ is still unset at that point, hence the null checks
// on it.
ForgotPasswordDialog::ForgotPasswordDialog(std::shared_ptr<AuthRepository> repository, std::shared_ptr<Clock> clock,
                                           const QString& initialEmail, QWidget* parent)
    : QWidget(parent), repository_(std::move(repository)), clock_(std::move(clock)) {
  g_current = this;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 24, 24, 16);
  outer->setSpacing(16);

  auto* title = new QLabel(QStringLiteral("Recuperar contraseña"), this);
  title->setProperty("role", "headerTitle");
  outer->addWidget(title);

  auto* scroll = scroll_ = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  auto* body = new QWidget(scroll);
  body->setMinimumWidth(kContentWidth - 24);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  steps_ = new QStackedWidget(body);

  // Step 1: the e-mail.
  auto* stepEmail = new QWidget(steps_);
  auto* emailColumn = new QVBoxLayout(stepEmail);
  emailColumn->setContentsMargins(0, 0, 0, 0);
  auto* intro = new QLabel(
      QStringLiteral("Escribe el correo de tu cuenta. Si existe, te enviaremos un código de 6 dígitos."), stepEmail);
  intro->setWordWrap(true);
  emailColumn->addWidget(intro);
  email_ = new AuthFormField(QStringLiteral("Correo"), stepEmail);
  email_->setLeadingIcon(formIconPixmap(FormIcon::mail, AppTheme::of(this).colors.onSurfaceVariant));
  email_->setCheck(&emailRule);
  email_->lineEdit()->setText(initialEmail);
  email_->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  connect(email_->lineEdit(), &QLineEdit::returnPressed, this, [this] { sendCode(); });
  emailColumn->addWidget(email_);
  emailColumn->addStretch(1);
  steps_->addWidget(stepEmail);

  // Step 2: the code and the new password.
  auto* stepReset = new QWidget(steps_);
  auto* resetColumn = new QVBoxLayout(stepReset);
  resetColumn->setContentsMargins(0, 0, 0, 0);
  sentText_ = new QLabel(stepReset);
  // The text includes the typed e-mail, so it must not be read as rich text.
  sentText_->setTextFormat(Qt::PlainText);
  sentText_->setWordWrap(true);
  resetColumn->addWidget(sentText_);
  code_ = new AuthFormField(QStringLiteral("Código"), stepReset);
  code_->lineEdit()->setMaxLength(6);
  code_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  // The validator accepts incomplete input, since the user types digit by digit; the check below
  // demands all six.
  code_->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code_->lineEdit()));
  code_->setCheck([](const QString& t) -> std::optional<QString> {
    if (t.trimmed().size() != 6) return QStringLiteral("Escribe los 6 dígitos del código");
    return std::nullopt;
  });
  resetColumn->addWidget(code_);
  newPassword_ = new AuthFormField(QStringLiteral("Contraseña nueva"), stepReset);
  newPassword_->setHelp(QStringLiteral("Mínimo 8 caracteres"));
  newPassword_->setCheck([](const QString& t) -> std::optional<QString> {
    if (t.size() < 8) return QStringLiteral("Usa al menos 8 caracteres");
    return std::nullopt;
  });
  newPassword_->addEyeButton({QStringLiteral("Mostrar"), QStringLiteral("Ocultar")}, [this] { toggleObscure(); });
  resetColumn->addWidget(newPassword_);
  repeat_ = new AuthFormField(QStringLiteral("Repite la contraseña"), stepReset);
  // Reads the other field when the check runs, so it compares against the password as it stands
  // then.
  repeat_->setCheck([this](const QString& t) -> std::optional<QString> {
    if (t != newPassword_->text()) return QStringLiteral("Las contraseñas no coinciden");
    return std::nullopt;
  });
  connect(repeat_->lineEdit(), &QLineEdit::returnPressed, this, [this] { submit(); });
  resetColumn->addWidget(repeat_);
  resend_ = new QPushButton(stepReset);
  resend_->setProperty("variant", "text");
  connect(resend_, &QPushButton::clicked, this, [this] { sendCode(); });
  resetColumn->addWidget(resend_, 0, Qt::AlignLeft);
  resetColumn->addStretch(1);
  steps_->addWidget(stepReset);

  column->addWidget(steps_);
  error_ = new QLabel(body);
  error_->setTextFormat(Qt::PlainText);
  error_->setProperty("role", "error");
  error_->setWordWrap(true);
  column->addWidget(error_);
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel_->setProperty("variant", "text");
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (overlay_) overlay_->finishWith(false);
  });
  actions->addWidget(cancel_);
  primary_ = new QPushButton(this);
  primary_->setProperty("variant", "filled");
  // render() empties the label while busy; the minimum width keeps the button from shrinking
  // around the spinner.
  primary_->setMinimumWidth(160);
  auto* spinnerRow = new QHBoxLayout(primary_);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  spinner_ = new BusyIndicator(18, 2, primary_);
  spinnerRow->addWidget(spinner_, 0, Qt::AlignCenter);
  connect(primary_, &QPushButton::clicked, this, [this] {
    if (codeSent_) {
      submit();
    } else {
      sendCode();
    }
  });
  actions->addWidget(primary_);
  outer->addLayout(actions);

  // Every password field follows the one obscure flag.
  newPassword_->setObscured(obscure_);
  repeat_->setObscured(obscure_);
  email_->lineEdit()->setFocus();
  render();
}

ForgotPasswordDialog::~ForgotPasswordDialog() {
  open_ = false;
  timer_.cancel();
}

// Links the content to the overlay that hosts it. Once the overlay closes, open_ is false, so a
// late answer or timer tick changes nothing even if this widget has not been destroyed yet.
void ForgotPasswordDialog::attach(ModalOverlay* overlay) {
  overlay_ = overlay;
  connect(overlay, &ModalOverlay::closedWith, this, [this] {
    open_ = false;
    timer_.cancel();
  });
}

// Serves both the first request and a resend, and does nothing while a request runs or the
// countdown has time left. That guard matters because Enter in the e-mail field also lands here,
// not just the button.
void ForgotPasswordDialog::sendCode() {
  if (busy_ || (codeSent_ && secondsLeft_ > 0)) return;
  // In step 2 the e-mail form is not shown, so a resend does not validate it.
  if (!codeSent_ && !email_->validate()) return;
  setBusy(true);
  setError(QString());
  QPointer<ForgotPasswordDialog> self(this);
  onUi(
      repository_->requestPasswordReset(email_->text().trimmed()), this,
      [self](const PasswordResetIssued& issued) {
        if (!self || !self->open_) return;
        self->codeSent_ = true;
        self->codeValiditySeconds_ = issued.expiresIn.count();
        // A resend drops the digits typed for the earlier code, along with their error mark.
        self->code_->lineEdit()->clear();
        self->code_->setError(QString());
        self->startCountdown(static_cast<int>(issued.resendIn.count()));
        // Must come before setFocus: the fields are disabled while busy, and a disabled field does
        // not take the focus.
        self->setBusy(false);
        self->code_->lineEdit()->setFocus();
      },
      [self](const Failure& failure) {
        if (!self || !self->open_) return;
        self->failWith(failure);
      });
}

// Sends the code and the new password for the address typed in step 1, whose field keeps its text
// while hidden. On success the dialog closes with true; on failure it stays open with the input
// intact for another try.
void ForgotPasswordDialog::submit() {
  if (busy_) return;
  bool valid = code_->validate();
  // validate() stands on the left of && so that it runs even after an earlier field failed, and
  // every wrong field shows its error at once.
  valid = newPassword_->validate() && valid;
  valid = repeat_->validate() && valid;
  const QString typed = newPassword_->text();
  if (!valid) return;
  setBusy(true);
  setError(QString());
  QPointer<ForgotPasswordDialog> self(this);
  onUi(
      repository_->resetPassword(email_->text().trimmed(), code_->text().trimmed(), typed), this,
      [self] {
        if (!self || !self->open_) return;
        if (self->overlay_) self->overlay_->finishWith(true);
      },
      [self](const Failure& failure) {
        if (!self || !self->open_) return;
        self->failWith(failure);
      });
}

// Shows an auth exception's own message and the generic text for anything else, then unlocks the
// form.
void ForgotPasswordDialog::failWith(const Failure& failure) {
  setError(AuthException::isAuthException(failure) ? failure.message() : kGenericError);
  setBusy(false);
}

// Blocks resending for the given seconds. With 3, the label shows 3, 2 and 1, and the third tick
// cancels the timer and enables the button. Zero or a negative value enables it at once, and the
// first tick merely stops the timer. The earlier timer is cancelled first, or two would count down
// the same field.
void ForgotPasswordDialog::startCountdown(int seconds) {
  timer_.cancel();
  secondsLeft_ = std::max(0, seconds);
  render();
  timer_ = clock_->every(1000, this, [this] {
    if (!open_ || secondsLeft_ <= 1) {
      timer_.cancel();
      if (open_) {
        secondsLeft_ = 0;
        render();
      }
      return;
    }
    --secondsLeft_;
    render();
  });
}

void ForgotPasswordDialog::setBusy(bool busy) {
  busy_ = busy;
  render();
}

void ForgotPasswordDialog::setError(const QString& message) {
  errorMessage_ = message;
  render();
}

void ForgotPasswordDialog::toggleObscure() {
  obscure_ = !obscure_;
  newPassword_->setObscured(obscure_);
  repeat_->setObscured(obscure_);
}

// Brings every widget in line with the current fields. It can run at any time and repeatedly, so a
// handler may change several fields and render after each.
void ForgotPasswordDialog::render() {
  const int step = codeSent_ ? 1 : 0;
  // The stack already starts at index 0, so the index alone would skip the first pass; the size
  // policy of the hidden step shows whether the policies have been applied.
  if (steps_->currentIndex() != step || steps_->widget(1 - step)->sizePolicy().verticalPolicy() != QSizePolicy::Ignored) {
    // Only the step shown takes room, so the dialog fits it.
    for (int i = 0; i < steps_->count(); ++i) {
      const auto policy = i == step ? QSizePolicy::Preferred : QSizePolicy::Ignored;
      steps_->widget(i)->setSizePolicy(policy, policy);
    }
    steps_->setCurrentIndex(step);
    steps_->updateGeometry();
    if (overlay_) {
      // Old and new size are equal: the event only prompts the overlay to lay out again for the
      // new step. It is sent, not posted, so it is handled before the next line runs.
      QResizeEvent resize(overlay_->size(), overlay_->size());
      QCoreApplication::sendEvent(overlay_, &resize);
    }
  }
  const QString email = email_->text().trimmed();
  // Joined with + so that a "%1" in the address stays as typed. The minutes are rounded down: 600
  // seconds give 10, 90 give 1.
  sentText_->setText(QStringLiteral("Si ") + email +
                     QStringLiteral(" tiene una cuenta, enviamos un código. Vence en ") +
                     QString::number(codeValiditySeconds_ / 60) + QStringLiteral(" minutos."));
  for (AuthFormField* f : {email_, code_, newPassword_, repeat_}) f->lineEdit()->setEnabled(!busy_);
  resend_->setText(secondsLeft_ > 0 ? QStringLiteral("Reenviar código en %1s").arg(secondsLeft_)
                                    : QStringLiteral("Reenviar código"));
  resend_->setEnabled(secondsLeft_ == 0 && !busy_);
  error_->setText(errorMessage_);
  error_->setVisible(!errorMessage_.isEmpty());
  // The scroll area does not pass its content's growth on by itself: the dialog is
  // placed again with the error line whole (not clipped, no gap above).
  scroll_->updateGeometry();
  // Cancel is locked too, so the user cannot use it to leave while a request is under way.
  cancel_->setEnabled(!busy_);
  primary_->setEnabled(!busy_);
  primary_->setText(busy_ ? QString() : codeSent_ ? QStringLiteral("Cambiar contraseña") : QStringLiteral("Enviar código"));
  spinner_->setVisible(busy_);
}

}  // namespace morvia
