/*
 * Builds the account sheet, with the signed-in user, store, theme, password and sign-out, and the
 * password dialog opened from it. The dialog has two steps: sendCode() requests a code and starts
 * the wait before another may be sent, then submit() checks the fields and sends the code with the
 * new password. The dialog's state is kept in members such as maskedEmail_, busy_, secondsLeft_
 * and obscured_, and render() carries it to the widgets, so a change to them has to be followed by
 * render(). The dialog ends through onFinished, which gets true only once the password has been
 * changed.
 */
#include "features/users/presentation/widgets/account_sheet.h"

#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/session/session_provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_provider.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/destructive_confirm.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/overlays.h"
#include "core/widgets/small_views.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/initial_focus.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/store_switcher.h"
#include "features/device/presentation/widgets/store_picker_sheet.h"
#include "features/users/domain/user_exception.h"
#include "features/users/domain/user_rules.h"
#include "features/users/presentation/providers/user_providers.h"
#include "features/users/presentation/widgets/users_widgets.h"

#include <QtCore/QPointer>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

QPushButton* sheetButton(const QString& text, const QString& objectName, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(objectName);
  b->setProperty("variant", QStringLiteral("outlined"));
  // Keeps a surrounding QDialog from taking the button as its default for Enter.
  b->setAutoDefault(false);
  b->setIconSize(QSize(18, 18));
  return b;
}

QLabel* iconLabel(AppIcon icon, const QColor& color, int size, QWidget* parent) {
  auto* l = new QLabel(parent);
  // The pixmap is drawn for the parent's pixel ratio so that it stays sharp on dense screens,
  // while the label's fixed size is in logical pixels.
  l->setPixmap(iconPixmap(icon, color, size, parent->devicePixelRatioF()));
  l->setFixedSize(size, size);
  return l;
}

// The heading, the store row and, when switching is offered, "Cambiar" with the reason
// it is blocked under the row.
void addStoreSection(QVBoxLayout* column, QWidget* content, Scope& scope, const DeviceInfoEntity& device) {
  column->addSpacing(20);
  column->addWidget(new SectionLabel(QStringLiteral("SUCURSAL"), true, content));
  auto* row = new QHBoxLayout;
  row->setSpacing(12);
  row->addWidget(iconLabel(AppIcon::inventory, AppTheme::of(content).colors.primary, 24, content), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  // A store without a name shows a dash, so the row keeps its first line; an empty address gets no
  // label.
  texts->addWidget(toneLabel(device.storeName.isEmpty() ? QStringLiteral("—") : device.storeName, LabelTone::bold,
                             content, QStringLiteral("StoreName")));
  if (!device.storeAddress.isEmpty())
    texts->addWidget(toneLabel(device.storeAddress, LabelTone::muted, content, QStringLiteral("StoreAddress")));
  row->addLayout(texts, 1);
  // Starts visible and enabled. The two answers below can hide or block it but not bring it back,
  // so a slow or failed load leaves it usable.
  auto* change = new QPushButton(QStringLiteral("Cambiar"), content);
  change->setObjectName(QStringLiteral("ChangeStoreButton"));
  change->setProperty("variant", QStringLiteral("text"));
  change->setAutoDefault(false);
  row->addWidget(change, 0, Qt::AlignTop);
  column->addLayout(row);
  auto* reason = toneLabel(QString(), LabelTone::muted, content, QStringLiteral("StoreSwitchBlocker"));
  reason->hide();
  column->addSpacing(8);
  column->addWidget(reason);

  // The click comes long after this function has returned, so the handler keeps the scope's
  // address; the scope must live as long as the sheet.
  Scope* owner = &scope;
  QObject::connect(change, &QPushButton::clicked, content,
                   [owner, content] { StorePickerSheet::show(content, *owner); });
  // Offered while the selectable stores are unknown (loading or failed) or more than one.
  onUi(
      scope.read(selectableStoresProvider)->load(), change,
      [change, reason](const QList<StoreEntity>& stores) {
        // With no store or a single one there is nothing to switch to. The reason is hidden too,
        // because the blocker may have answered first.
        if (stores.size() > 1) return;
        change->hide();
        reason->hide();
      },
      // Unknown stores: the change stays offered, and its sheet says why.
      [](const Failure&) {});
  onUi(
      scope.read(storeSwitchBlockerProvider)->load(), change,
      [change, reason](const std::optional<QString>& blocked) {
        // The answers can come in either order, and a button already hidden needs no reason.
        // isHidden() is used because isVisible() is also false for a button whose sheet is not on
        // screen yet.
        if (!blocked || change->isHidden()) return;
        change->setEnabled(false);
        reason->setText(*blocked);
        reason->show();
      },
      // Unknown: the switch stays allowed, and the store sheet checks again.
      [](const Failure&) {});
}

// Gives the first segment ("Sistema"), where the keyboard starts in the sheet.
QPushButton* addThemeChoice(QVBoxLayout* column, QWidget* content, const std::shared_ptr<ThemeModeNotifier>& themeMode) {
  column->addSpacing(20);
  column->addWidget(new SectionLabel(QStringLiteral("APARIENCIA"), true, content));
  auto* modes = new QHBoxLayout;
  modes->setSpacing(8);
  const std::pair<ThemeMode, const char*> choices[] = {
      {ThemeMode::system, "Sistema"}, {ThemeMode::light, "Claro"}, {ThemeMode::dark, "Oscuro"}};
  // The chosen segment follows the published mode, so it changes with the click (once
  // the mode is stored) and with any other change of the mode.
  QList<std::pair<ThemeMode, QPushButton*>> buttons;
  for (const auto& [mode, label] : choices) {
    auto* button = new QPushButton(QString::fromUtf8(label), content);
    button->setObjectName(QStringLiteral("ThemeModeChoice"));
    button->setProperty("segmented", true);
    button->setAutoDefault(false);
    buttons.append({mode, button});
    QObject::connect(button, &QPushButton::clicked, content, [themeMode, mode, button] {
      // The click marks nothing itself. If the mode cannot be stored, a message says so and the
      // marks stay with the mode in force.
      runUnawaited(themeMode->setMode(mode), button, QStringLiteral("[Tema] no se pudo guardar el modo"),
                   [button](const Failure&) {
                     SnackBar::show(button, QStringLiteral("No se pudo guardar el tema."), SnackBarKind::error);
                   });
    });
    modes->addWidget(button);
  }
  // Marks the segment whose mode equals the published one and unmarks the others: in dark mode
  // "Oscuro" gets chosen = true, "Sistema" and "Claro" false. The lambda owns a copy of the button
  // list because it runs again after this function has returned.
  const auto markChosen = [buttons, themeMode] {
    for (const auto& [mode, button] : buttons) {
      const bool chosen = themeMode->mode() == mode;
      button->setProperty("chosen", chosen);
      // Tells a screen reader which segment is chosen, which is otherwise shown by style alone.
      button->setAccessibleDescription(chosen ? QStringLiteral("seleccionado") : QString());
      // Qt does not apply a style sheet again when a dynamic property changes; removing and
      // restoring the style makes it look at "chosen" anew.
      button->style()->unpolish(button);
      button->style()->polish(button);
    }
  };
  // Called once by hand, since the signal reports later changes and not the present mode.
  markChosen();
  // With content as the receiver the connection ends with the sheet, while the theme notifier
  // lives on.
  QObject::connect(themeMode.get(), &NotifierBase::changed, content, markChosen);
  column->addLayout(modes);
  return buttons.first().second;
}

}  // namespace

// A single guard for the process, created on first use, so separate calls of show() meet at the
// same one.
ModalGuard& UserPreferencesSheet::guard() {
  static ModalGuard instance;
  return instance;
}

Future<bool> UserPreferencesSheet::show(Scope& scope, QWidget* context) {
  Scope* owner = &scope;
  return guard().open([owner, context] {
    Scope& s = *owner;
    auto session = s.read(sessionProvider);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("UserPreferencesSheet"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(6);

    // Read once, as the sheet is built. Without a session the name stays blank and the e-mail line
    // is left out.
    const auto signedIn = session->session();
    auto* userRow = new QHBoxLayout;
    userRow->setSpacing(12);
    userRow->addWidget(iconLabel(AppIcon::person, AppTheme::of(content).colors.primary, 40, content));
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    auto* name = toneLabel(signedIn ? signedIn->name : QString(), LabelTone::bold, content, QStringLiteral("AccountName"));
    name->setWordWrap(false);
    // An ignored width hint keeps a long name from widening the sheet; the label takes the room
    // the row has left.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    who->addWidget(name);
    if (signedIn && !signedIn->email.isEmpty()) {
      auto* mail = toneLabel(signedIn->email, LabelTone::muted, content, QStringLiteral("AccountEmail"));
      mail->setWordWrap(false);
      mail->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
      who->addWidget(mail);
    }
    userRow->addLayout(who, 1);
    column->addLayout(userRow);

    // Without a device record there is no store to name, so the whole section is left out.
    if (const auto device = s.read(deviceInfoProvider)->record()) addStoreSection(column, content, s, *device);
    QPushButton* firstTheme = addThemeChoice(column, content, s.read(themeModeProvider));

    column->addSpacing(20);
    column->addWidget(new SectionLabel(QStringLiteral("SEGURIDAD"), true, content));
    auto* password = sheetButton(QStringLiteral("Cambiar contraseña"), QStringLiteral("ChangePasswordButton"), content);
    column->addWidget(password);
    column->addSpacing(32);
    auto* signOut = sheetButton(QStringLiteral("Cerrar sesión"), QStringLiteral("SignOutButton"), content);
    markDestructive(signOut);
    const QColor error = AppTheme::of(content).colors.error;
    // arg() puts the same colour in both places of %1, the text and the border.
    signOut->setStyleSheet(QStringLiteral("QPushButton { color: %1; border-color: %1; }").arg(error.name()));
    column->addWidget(signOut);

    auto* sheet = new BottomSheet(context, content, std::nullopt);
    // Chosen before the sheet is shown: presenting it puts the keyboard here.
    firstTheme->setFocus();
    // The handlers and the answers to their dialogs run later, when the sheet may be gone; the
    // QPointer is then null, and they test it.
    QPointer<BottomSheet> shown(sheet);
    QObject::connect(password, &QPushButton::clicked, sheet, [owner, shown] {
      if (!shown) return;
      QPointer<QWidget> host = shown->content();
      onAnswer(
          ChangePasswordDialog::show(*owner, shown), shown,
          [host](bool changed) {
            // Cancelling the dialog passes without a message.
            if (changed && host) SnackBar::show(host, QStringLiteral("Contraseña actualizada"), SnackBarKind::success);
          });
    });
    QObject::connect(signOut, &QPushButton::clicked, sheet, [shown, session] {
      // Signing out closes every page: what is typed in one and not saved is named in the
      // question, since it goes with them.
      const QString text = holdsUnsavedChanges(shown)
                               ? QStringLiteral("Hay cambios sin guardar en la página abierta: se descartan al cerrar "
                                                "la sesión. ¿Seguro que quieres cerrar tu sesión?")
                               : QStringLiteral("¿Seguro que quieres cerrar tu sesión?");
      const DestructiveConfirm ask{QStringLiteral("Cerrar sesión"), text, QStringLiteral("Cerrar sesión"), 420,
                                   QStringLiteral("SignOutConfirm"), QStringLiteral("SignOutConfirmButton")};
      onAnswer(
          confirmDestructive(shown, ask), shown,
          [shown, session](bool yes) {
            if (!yes || !shown) return;
            // The sheet goes before the session is cleared, as that closes the pages under it. The
            // handler shares ownership of the session notifier, so the call does not depend on the
            // sheet still being there.
            shown->dismiss();
            session->clear();
          });
    });
    // The outer optional comes from the guard, the inner one from the sheet. Only the outer is
    // looked at, so a sheet closed without a result still gives true.
    return presentForResult<int>(sheet);
  }).then([](const std::optional<std::optional<int>>& opened) { return opened.has_value(); });
}

// Gives true after a completed change; an overlay that ends without a result counts as false.
Future<bool> ChangePasswordDialog::show(Scope& scope, QWidget* context) {
  auto* content = new ChangePasswordDialog(scope.read(userRepositoryProvider), scope.read(clockProvider));
  auto* dialog = new AppDialog(context, content, 420);
  dialog->setObjectName(QStringLiteral("ChangePasswordOverlay"));
  // With dismissal off, the ways out are the ones that call onFinished: the cancel button and a
  // completed change.
  dialog->setDismissible(false);
  QPointer<AppDialog> shown(dialog);
  // The overlay is held weakly, so a finish reported after it has gone does nothing.
  content->onFinished = [shown](bool changed) {
    if (shown) shown->finishWith(changed);
  };
  return presentForResult<bool>(dialog).then([](const std::optional<bool>& changed) { return changed.value_or(false); });
}

ChangePasswordDialog::ChangePasswordDialog(std::shared_ptr<UserRepository> users, std::shared_ptr<Clock> clock,
                                           QWidget* parent)
    : QWidget(parent), users_(std::move(users)), clock_(std::move(clock)) {
  setObjectName(QStringLiteral("ChangePasswordDialog"));
  setMinimumWidth(420 - 48);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(0);
  auto* title = toneLabel(QStringLiteral("Cambiar contraseña"), LabelTone::normal, this, QStringLiteral("DialogTitle"));
  title->setProperty("role", QStringLiteral("headerTitle"));
  column->addWidget(title);
  column->addSpacing(12);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(0);
  intro_ = toneLabel(QStringLiteral("Para confirmar que eres tú, te enviaremos un código de 6 dígitos al correo "
                                    "registrado en tu cuenta."),
                     LabelTone::normal, body, QStringLiteral("PasswordIntro"));
  bodyColumn->addWidget(intro_);

  codeForm_ = new QWidget(body);
  auto* form = new QVBoxLayout(codeForm_);
  form->setContentsMargins(0, 16, 0, 0);
  form->setSpacing(4);
  // Adds a caption, an input and a hidden message in that order, and hands the message label back
  // through the reference for submit() to fill. The order of the calls is the order on screen.
  const auto field = [&](const QString& caption, const QString& objectName, QLabel*& message) {
    form->addWidget(toneLabel(caption, LabelTone::muted, codeForm_));
    auto* edit = new QLineEdit(codeForm_);
    edit->setObjectName(objectName);
    edit->setAccessibleName(caption);
    form->addWidget(edit);
    message = toneLabel(QString(), LabelTone::error, codeForm_, objectName + QStringLiteral("Message"));
    message->hide();
    form->addWidget(message);
    return edit;
  };
  code_ = field(QStringLiteral("Código"), QStringLiteral("OtpCodeField"), codeMessage_);
  // Refuses letters and a seventh digit while typing. Shorter input such as "123" is accepted
  // here, so judging the finished code is left to submit().
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code_));
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  form->addSpacing(12);
  password_ = field(QStringLiteral("Contraseña nueva"), QStringLiteral("NewPasswordField"), passwordMessage_);
  auto* help = toneLabel(QStringLiteral("Mínimo 8 caracteres"), LabelTone::muted, codeForm_);
  form->addWidget(help);
  visibility_ = new QPushButton(QStringLiteral("Mostrar"), codeForm_);
  visibility_->setObjectName(QStringLiteral("PasswordVisibility"));
  visibility_->setProperty("variant", QStringLiteral("text"));
  visibility_->setAutoDefault(false);
  form->addWidget(visibility_, 0, Qt::AlignRight);
  form->addSpacing(12);
  repeat_ = field(QStringLiteral("Repite la contraseña"), QStringLiteral("RepeatPasswordField"), repeatMessage_);
  password_->setEchoMode(QLineEdit::Password);
  repeat_->setEchoMode(QLineEdit::Password);
  resend_ = new QPushButton(codeForm_);
  resend_->setObjectName(QStringLiteral("ResendCodeButton"));
  resend_->setProperty("variant", QStringLiteral("text"));
  resend_->setAutoDefault(false);
  form->addWidget(resend_, 0, Qt::AlignLeft);
  bodyColumn->addWidget(codeForm_);
  // The first step shows the intro alone; render() brings the form in once a code has been sent.
  codeForm_->hide();
  column->addWidget(body, 1);

  error_ = toneLabel(QString(), LabelTone::error, this, QStringLiteral("PasswordError"));
  error_->hide();
  column->addSpacing(8);
  column->addWidget(error_);
  column->addSpacing(16);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancelar"), this);
  cancel_->setObjectName(QStringLiteral("CancelButton"));
  cancel_->setProperty("variant", QStringLiteral("text"));
  cancel_->setAutoDefault(false);
  buttons->addWidget(cancel_);
  primary_ = new QPushButton(this);
  primary_->setObjectName(QStringLiteral("PrimaryButton"));
  primary_->setProperty("variant", QStringLiteral("filled"));
  primary_->setAutoDefault(false);
  // A layout inside the button centres the spinner where the text normally stands; render() shows
  // one or the other.
  auto* primaryRow = new QHBoxLayout(primary_);
  primaryRow->setContentsMargins(0, 0, 0, 0);
  spinner_ = new BusyIndicator(18, 2, primary_);
  spinner_->hide();
  primaryRow->addWidget(spinner_, 0, Qt::AlignCenter);
  buttons->addWidget(primary_);
  column->addLayout(buttons);

  // The button is disabled while a request runs, so this is reached between requests. The
  // countdown stops first, because onFinished can take the dialog down.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    countdown_.cancel();
    if (onFinished) onFinished(false);
  });
  // One button serves both steps: it requests the code until one has been sent and submits the
  // form from then on.
  connect(primary_, &QPushButton::clicked, this, [this] { codeSent() ? submit() : sendCode(); });
  connect(resend_, &QPushButton::clicked, this, &ChangePasswordDialog::sendCode);
  // Enter in the last field works like the button, and the guards in submit() cover a request
  // already running.
  connect(repeat_, &QLineEdit::returnPressed, this, &ChangePasswordDialog::submit);
  connect(visibility_, &QPushButton::clicked, this, [this] {
    obscured_ = !obscured_;
    render();
  });
  // Gives the primary and resend buttons their first texts, as they are created without any.
  render();
}

// Stops the ticks if the dialog goes away while the countdown is still running.
ChangePasswordDialog::~ChangePasswordDialog() { countdown_.cancel(); }

void ChangePasswordDialog::render() {
  // Until an address is known the intro keeps the text from the constructor. The division drops
  // the remainder: 300 seconds read as 5 minutes, and so do 330.
  if (maskedEmail_) {
    intro_->setText(QStringLiteral("Enviamos un código a ") + *maskedEmail_ + QStringLiteral(". Vence en ") +
                    QString::number(validitySeconds_ / 60) + QStringLiteral(" minutos."));
  }
  codeForm_->setVisible(codeSent());
  resend_->setVisible(codeSent());
  resend_->setText(secondsLeft_ > 0 ? QStringLiteral("Reenviar código en ") + QString::number(secondsLeft_) + QStringLiteral("s")
                                    : QStringLiteral("Reenviar código"));
  // Another code can be asked for once no request is running and the wait has reached zero.
  resend_->setEnabled(!busy_ && secondsLeft_ == 0);
  const QLineEdit::EchoMode echo = obscured_ ? QLineEdit::Password : QLineEdit::Normal;
  password_->setEchoMode(echo);
  repeat_->setEchoMode(echo);
  visibility_->setText(obscured_ ? QStringLiteral("Mostrar") : QStringLiteral("Ocultar"));
  visibility_->setToolTip(visibility_->text());
  // The casts give the list a single element type. The show/hide button is not in it and keeps
  // working during a request.
  for (QWidget* w : {static_cast<QWidget*>(code_), static_cast<QWidget*>(password_), static_cast<QWidget*>(repeat_),
                     static_cast<QWidget*>(cancel_), static_cast<QWidget*>(primary_)})
    w->setEnabled(!busy_);
  // While busy the text makes way for the spinner, and the minimum width keeps the button from
  // shrinking around an empty label.
  primary_->setText(busy_ ? QString() : codeSent() ? QStringLiteral("Cambiar contraseña") : QStringLiteral("Enviar código"));
  primary_->setMinimumWidth(busy_ ? 120 : 0);
  spinner_->setVisible(busy_);
}

// A UserException's text is shown as it is; other failures are replaced by a general sentence, so
// technical details stay out of the dialog. Clearing busy_ and calling render() are left to the
// caller.
void ChangePasswordDialog::showFailure(const Failure& failure) {
  error_->setText(failure.is<UserException>() ? failure.message()
                                              : QStringLiteral("No se pudo completar la operación. Inténtalo de nuevo."));
  error_->show();
}

// Serves the first code and each resend alike.
void ChangePasswordDialog::sendCode() {
  if (busy_) return;
  busy_ = true;
  error_->hide();
  render();
  onUi(
      users_->requestPasswordOtp(), this,
      [this](const PasswordOtpEntity& otp) {
        maskedEmail_ = otp.maskedEmail;
        validitySeconds_ = otp.expiresInSeconds;
        // What was typed belongs to the previous code, so it is cleared; the two passwords stay.
        code_->clear();
        busy_ = false;
        // Called after the address, the validity and busy_ are set, because its render() is what
        // shows them. The focus comes last: a field that is still disabled does not take it.
        startCountdown(otp.resendInSeconds);
        code_->setFocus();
      },
      [this](const Failure& failure) {
        // maskedEmail_ is left alone, so a failed resend keeps the form and its intro on screen.
        showFailure(failure);
        busy_ = false;
        render();
      });
}

void ChangePasswordDialog::startCountdown(int seconds) {
  // The previous countdown has to stop first, or two of them would lower secondsLeft_ together.
  countdown_.cancel();
  secondsLeft_ = std::max(0, seconds);
  // Runs for zero as well, because sendCode() relies on it to show its result. A negative wait has
  // been raised to 0 and offers the resend at once.
  render();
  if (secondsLeft_ == 0) return;
  countdown_ = clock_->every(1000, this, [this] {
    // From 3 the label shows 3, 2 and 1; the third tick finds 1, stops the countdown and leaves 0,
    // which enables the resend button.
    if (secondsLeft_ <= 1) {
      countdown_.cancel();
      secondsLeft_ = 0;
    } else {
      --secondsLeft_;
    }
    render();
  });
}

void ChangePasswordDialog::submit() {
  if (busy_ || !codeSent()) return;
  // An absent message empties and hides its label, so an error corrected since the last try
  // disappears.
  const auto show = [](QLabel* label, const std::optional<QString>& message) {
    label->setText(message.value_or(QString()));
    label->setVisible(message.has_value());
  };
  const auto codeError = otpCodeError(code_->text());
  const auto passwordError = newPasswordError(password_->text());
  const auto repeatError = repeatedPasswordError(password_->text(), repeat_->text());
  // The messages are shown before the return, so every wrong field is marked in one attempt.
  show(codeMessage_, codeError);
  show(passwordMessage_, passwordError);
  show(repeatMessage_, repeatError);
  if (codeError || passwordError || repeatError) return;
  busy_ = true;
  error_->hide();
  render();
  onUi(
      users_->changePasswordWithOtp(password_->text(), code_->text().trimmed()), this,
      [this] {
        // busy_ stays set, as the dialog is ending and should take no further input.
        countdown_.cancel();
        if (onFinished) onFinished(true);
      },
      [this](const Failure& failure) {
        // The fields and the countdown are left as they are, so the user can correct the code or
        // ask for another.
        busy_ = false;
        showFailure(failure);
        render();
      });
}

}  // namespace morvia
