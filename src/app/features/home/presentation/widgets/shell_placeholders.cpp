#include "features/home/presentation/widgets/shell_placeholders.h"

#include "core/theme/app_theme.h"
#include "core/widgets/overlays.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

QFuture<void> showDevToolsPasswordDialog(QWidget* context) {
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("DevToolsPasswordDialog"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Dev Tools"), content);
  title->setProperty("role", QStringLiteral("headerTitle"));
  applyTextStyle(title, AppTextStyles::headerTitle());
  column->addWidget(title);
  auto* password = new QLineEdit(content);
  password->setObjectName(QStringLiteral("DevToolsPassword"));
  password->setEchoMode(QLineEdit::Password);
  password->setPlaceholderText(QStringLiteral("Contraseña"));
  column->addWidget(password);
  auto* error = new QLabel(content);
  error->setTextFormat(Qt::PlainText);
  error->setProperty("role", QStringLiteral("error"));
  error->setWordWrap(true);
  // Room for the message from the start: the dialog keeps the height it opened with.
  error->setMinimumHeight(2 * error->fontMetrics().height());
  column->addWidget(error);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancelar"), content);
  cancel->setProperty("variant", QStringLiteral("text"));
  cancel->setAutoDefault(false);
  auto* unlock = new QPushButton(QStringLiteral("Desbloquear"), content);
  unlock->setProperty("variant", QStringLiteral("filled"));
  unlock->setAutoDefault(false);
  buttons->addWidget(cancel);
  buttons->addWidget(unlock);
  column->addLayout(buttons);

  auto* dialog = new AppDialog(context, content, 420);
  dialog->setObjectName(QStringLiteral("DevToolsPasswordOverlay"));
  QObject::connect(cancel, &QPushButton::clicked, dialog, &ModalOverlay::dismiss);
  // Without the server's check the tools stay locked; the failure stays in the dialog.
  QObject::connect(unlock, &QPushButton::clicked, dialog, [error] {
    error->setText(QStringLiteral("La verificación de la contraseña aún no está disponible."));
  });
  QFuture<std::optional<int>> closed = presentForResult<int>(dialog);
  return closed.then([](const std::optional<int>&) {});
}

}  // namespace morvia
