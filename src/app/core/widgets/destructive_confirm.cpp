#include "core/widgets/destructive_confirm.h"

#include "core/widgets/server_text.h"
#include "core/widgets/initial_focus.h"

#include "core/theme/app_theme.h"
#include "core/widgets/overlays.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

Future<bool> confirmDestructive(QWidget* context, const DestructiveConfirm& ask) {
  auto* content = new QWidget;
  // The dialog's padding is 24 on each side.
  content->setMinimumWidth(ask.width - 48);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 16);
  column->setSpacing(12);
  // The title may carry a name from the server ("Eliminar "…""): it wraps, two lines at
  // most, whole in its tool tip.
  auto* heading = new QLabel(content);
  heading->setObjectName(QStringLiteral("DialogTitle"));
  heading->setWordWrap(true);
  setServerText(heading, ask.title);
  applyTextStyle(heading, AppTextStyles::headerTitle());
  column->addWidget(heading);
  auto* text = new QLabel(ask.text, content);
  text->setObjectName(QStringLiteral("DialogText"));
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  applyTextStyle(text, AppTextStyles::bodyMedium());
  column->addWidget(text);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* no = new QPushButton(QStringLiteral("Cancelar"), content);
  no->setProperty("variant", "text");
  no->setAutoDefault(false);
  // The safe answer is the default and has the keyboard: Return never destroys.
  no->setDefault(true);
  auto* yes = new QPushButton(ask.confirmText, content);
  yes->setObjectName(ask.confirmName);
  yes->setProperty("variant", "filled");
  yes->setAutoDefault(false);
  // Red by the kit's style of a filled destructive button, in every state and theme.
  markDestructive(yes);
  buttons->addWidget(no);
  buttons->addWidget(yes);
  column->addLayout(buttons);
  auto* dialog = new AppDialog(context, content, ask.width);
  dialog->setObjectName(ask.dialogName);
  QObject::connect(no, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(false); });
  QObject::connect(yes, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(true); });
  // Chosen before the dialog is shown: presenting it puts the keyboard here.
  no->setFocus();
  return presentForResult<bool>(dialog).then([](const std::optional<bool>& answer) { return answer.value_or(false); });
}

}  // namespace morvia
