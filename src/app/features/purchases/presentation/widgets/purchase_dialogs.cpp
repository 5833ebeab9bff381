/*
 * Builds the purchase dialogs on top of the shared dialog helpers. Date picking is passed on to
 * pickDate, while a confirmation is laid out in a plain box, wrapped in an AppDialog and
 * presented. Both hand back a future at once, so the caller goes on in a continuation and does not
 * block.
 */
#include "features/purchases/presentation/widgets/purchase_dialogs.h"

#include "core/widgets/app_calendar.h"
#include "core/theme/app_theme.h"
#include "core/widgets/overlays.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

QPushButton* dialogButton(const QString& text, const QString& variant, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setProperty("variant", variant);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter typed in a field
  // of the body could then press one.
  b->setAutoDefault(false);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

}  // namespace

Future<std::optional<QDate>> pickPurchaseDate(QWidget* context, QDate initial, QDate first, QDate last,
                                               const QString& help) {
  return pickDate(context, {.initial = initial,
                            .first = first,
                            .last = last,
                            .help = help,
                            .objectName = QStringLiteral("PurchaseDatePicker")});
}

Future<bool> confirmPurchaseStep(QWidget* context, const QString& title, QWidget* body, const QString& no,
                                  const QString& yes, bool destructive, const QString& objectName) {
  auto* box = new QWidget;
  box->setObjectName(objectName);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* heading = new QLabel(title, box);
  heading->setProperty("role", QStringLiteral("headerTitle"));
  column->addWidget(heading);
  // The box becomes the parent of the caller's widget and destroys it along with itself, so the
  // caller must not delete it or show it again later. It must not be null.
  body->setParent(box);
  column->addWidget(body);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* back = dialogButton(no, QStringLiteral("text"), box);
  back->setObjectName(QStringLiteral("ConfirmNo"));
  auto* ok = dialogButton(yes, QStringLiteral("filled"), box);
  if (destructive) {
    // The colours are read once, when the dialog is built, and set on the button itself, where
    // they win over the rules inherited for those two properties.
    const AppTheme theme = AppTheme::of(context);
    ok->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                          .arg(theme.colors.error.name(), theme.colors.onError.name()));
  }
  ok->setObjectName(QStringLiteral("ConfirmYes"));
  row->addWidget(back);
  row->addWidget(ok);
  column->addLayout(row);
  auto* dialog = new AppDialog(context, box, 480);
  // The dialog is the context of both connections, so neither handler can run once it is gone.
  QObject::connect(back, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(false); });
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] { dialog->finishWith(true); });
  // A dialog closed without either button gives no answer, and that counts as a no.
  return presentForResult<bool>(dialog).then(QtFuture::Launch::Sync,
                                             [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

}  // namespace morvia
