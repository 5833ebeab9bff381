/*
 * Builds a modal password prompt and runs its check. The submit button and the Return key share
 * one lambda, which locks the form, sends the typed text to the datasource and handles the answer
 * through onUi. A valid answer unlocks the notifier and closes the dialog; a wrong password or a
 * failure frees the form again and shows an error text. The handlers share a `closed` flag, set by
 * the dialog's closedWith signal, and a guarded pointer to the content, and an answer tests both
 * before it touches a widget.
 */
#include "features/dev_tools/presentation/widgets/dev_tools_password_dialog.h"

#include "core/grpc/grpc_error.h"
#include "core/providers/on_ui.h"
#include "core/theme/app_theme.h"
#include "core/widgets/initial_focus.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "features/dev_tools/data/dev_tools_grpc_datasource.h"
#include "features/dev_tools/presentation/widgets/dev_tools_widgets.h"
#include "features/home/presentation/providers/dev_tools_unlocked_provider.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

// Words a check that could not be completed, as opposed to one that answered "no". A GrpcError
// shows its status message, or the status number when that message is absent or empty: code 14
// without text reads "Error de conexión: 14". Other failures show their own message.
QString checkFailureText(const Failure& failure) {
  if (const auto* call = failure.as<GrpcError>()) {
    const auto message = call->statusMessage();
    return QStringLiteral("Error de conexión: ") +
           (message && !message->isEmpty() ? *message : QString::number(call->statusCode()));
  }
  return QStringLiteral("Error: ") + failure.message();
}

}  // namespace

Future<void> showDevToolsPasswordDialog(std::shared_ptr<DevToolsGrpcDatasource> datasource,
                                         std::shared_ptr<DevToolsUnlockedNotifier> unlocked, QWidget* context) {
  const AppTheme theme = AppTheme::of(context);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("DevToolsPasswordDialog"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Dev Tools"), content);
  title->setProperty("role", QStringLiteral("headerTitle"));
  applyTextStyle(title, AppTextStyles::headerTitle());
  column->addWidget(title);
  auto* intro = new QLabel(QStringLiteral("Ingresa la contraseña de acceso."), content);
  applyTextStyle(intro, AppTextStyles::bodyMedium());
  column->addWidget(intro);

  auto* label = new QLabel(QStringLiteral("Contraseña"), content);
  applyTextStyle(label, AppTextStyles::labelSmall());
  column->addWidget(label);
  auto* password = new QLineEdit(content);
  password->setObjectName(QStringLiteral("DevToolsPassword"));
  password->setAccessibleName(QStringLiteral("Contraseña"));
  password->setEchoMode(QLineEdit::Password);
  auto* eye = password->addAction(devIcon(DevIcon::eye, theme.colors.onSurfaceVariant, 20), QLineEdit::TrailingPosition);
  eye->setObjectName(QStringLiteral("DevToolsPasswordEye"));
  eye->setToolTip(QStringLiteral("Mostrar contraseña"));
  column->addWidget(password);
  auto* error = new QLabel(content);
  error->setObjectName(QStringLiteral("DevToolsPasswordError"));
  // The label can show text from the server's status, so markup in it must appear literally
  // instead of being rendered.
  error->setTextFormat(Qt::PlainText);
  error->setProperty("role", QStringLiteral("error"));
  error->setWordWrap(true);
  // Room for the message from the start: the dialog keeps the height it opened with.
  error->setMinimumHeight(2 * error->fontMetrics().height());
  column->addWidget(error);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), content);
  cancel->setObjectName(QStringLiteral("DevToolsCancel"));
  cancel->setProperty("variant", QStringLiteral("text"));
  cancel->setAutoDefault(false);
  auto* submit = new QPushButton(QStringLiteral("Ingresar"), content);
  submit->setObjectName(QStringLiteral("DevToolsSubmit"));
  submit->setProperty("variant", QStringLiteral("filled"));
  submit->setAutoDefault(false);
  // Pins the width measured with the caption in place; setBusy blanks the caption, and the button
  // could otherwise shrink around the spinner.
  submit->setMinimumWidth(submit->sizeHint().width());
  auto* spinnerRow = new QHBoxLayout(submit);
  spinnerRow->setContentsMargins(0, 0, 0, 0);
  auto* spinner = new BusyIndicator(18, 2, submit);
  spinner->setColor(theme.colors.onSurfaceVariant);
  spinner->hide();
  spinnerRow->addWidget(spinner, 0, Qt::AlignCenter);
  buttons->addWidget(cancel);
  buttons->addWidget(submit);
  column->addLayout(buttons);

  auto* dialog = new AppDialog(context, content, 420);
  dialog->setObjectName(QStringLiteral("DevToolsPasswordOverlay"));
  QPointer<QWidget> beneath(context);
  // On the heap because the lambdas capture by value: a plain bool would be copied as false and
  // never change for them. It also outlives the dialog, for answers that come late.
  auto closed = std::make_shared<bool>(false);
  QPointer<QWidget> alive(content);
  QObject::connect(dialog, &ModalOverlay::closedWith, content, [closed] { *closed = true; });

  QObject::connect(eye, &QAction::triggered, content, [password, eye, theme] {
    // `hidden` is the state before the click, so the icon and tooltip set below describe what the
    // next click will do.
    const bool hidden = password->echoMode() == QLineEdit::Password;
    password->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
    eye->setIcon(devIcon(hidden ? DevIcon::eyeOff : DevIcon::eye, theme.colors.onSurfaceVariant, 20));
    eye->setToolTip(hidden ? QStringLiteral("Ocultar contraseña") : QStringLiteral("Mostrar contraseña"));
  });
  // Holds raw widget pointers, so the answer handlers call it only after their check that the
  // content is alive. The disabled submit button doubles as the "check in progress" mark that
  // submitPassword reads.
  const auto setBusy = [password, cancel, submit, spinner, eye](bool busy) {
    password->setEnabled(!busy);
    eye->setEnabled(!busy);
    cancel->setEnabled(!busy);
    submit->setEnabled(!busy);
    submit->setText(busy ? QString() : QStringLiteral("Ingresar"));
    spinner->setVisible(busy);
  };
  // Captures by value, so the connections below keep the datasource and the notifier alive as long
  // as the content exists.
  const auto submitPassword = [=] {
    if (!submit->isEnabled()) return;
    const QString typed = password->text();
    // Only an empty field is refused here. The text is not trimmed, so a single space goes to the
    // server.
    if (typed.isEmpty()) {
      error->setText(QStringLiteral("Ingresa la contraseña"));
      return;
    }
    setBusy(true);
    error->clear();
    QFuture<bool> check;
    // An exception thrown before there is a future becomes a failed future and takes the same
    // failure branch. Without this it would leave the slot with the form still disabled.
    try {
      check = datasource->verifyPassword(typed);
    } catch (...) {
      check = failedFuture<bool>(Failure::from(std::current_exception()));
    }
    // The context is the flag's owner, not the dialog: the answer must be seen (and
    // dropped) even when the dialog is already gone.
    onUi(
        check, unlocked.get(),
        [=](bool valid) {
          // The dialog may be closed while its widgets still exist, and the content may be
          // destroyed by another route, such as with its parent; hence two tests.
          if (*closed || !alive) return;
          if (valid) {
            // Unlocking comes before closing, so code that continues when the dialog finishes runs
            // after unlock() was called.
            unlocked->unlock();
            dialog->finishWith(true);
            // Shown over the widget the dialog was opened from, which may have been destroyed
            // while the check ran.
            if (beneath) SnackBar::show(beneath, QStringLiteral("Dev Tools desbloqueadas"));
            return;
          }
          // Must precede the focus call: a disabled field cannot take the keyboard focus.
          setBusy(false);
          error->setText(QStringLiteral("Contraseña incorrecta"));
          focusFieldInError(password);
        },
        [=](const Failure& failure) {
          if (*closed || !alive) return;
          setBusy(false);
          error->setText(checkFailureText(failure));
          focusFieldInError(password);
        });
  };
  QObject::connect(cancel, &QPushButton::clicked, dialog, &ModalOverlay::dismiss);
  QObject::connect(submit, &QPushButton::clicked, content, submitPassword);
  QObject::connect(password, &QLineEdit::returnPressed, content, submitPassword);
  password->setFocus();
  // The result is dropped, whether present or not. Callers learn only that the dialog ended and
  // must ask the notifier whether the tools are unlocked.
  return presentForResult<bool>(dialog).then([](const std::optional<bool>&) {});
}

}  // namespace morvia
