/*
 * Asks for confirmation before a cash session is closed and turns the answer into a future bool.
 * confirmCashClose() builds the content widget, puts it in a dialog and links the content's
 * answered signal to the dialog's result. The content only states the figures and emits the
 * choice; it closes nothing itself. The text helpers are free functions, so the wording can be had
 * without a dialog.
 */
#include "features/cash/presentation/widgets/cash_close_confirm.h"
#include "core/utils/number_text.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/overlays.h"

#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

QString cashPendingSaleWarning(int items) {
  return QStringLiteral("Hay una venta en curso con ") +
         countText(items, QStringLiteral("ítem"), QStringLiteral("ítems")) +
         QStringLiteral(" sin cobrar. Su efectivo no entra en este arqueo: va a la caja que esté abierta cuando la "
                        "cobres.");
}

// Works in cents and carries the direction in the word, so the amount is made positive before
// formatting: 1250000 counted against 1200000 expected differs by 50000 and reads "sobran".
QString cashCloseDifferenceText(int64_t countedCents, int64_t expectedCents) {
  const int64_t difference = countedCents - expectedCents;
  QString text = QStringLiteral("Se esperaban ") + formatCLP(expectedCents) + QStringLiteral(": ");
  if (difference == 0) return text + QStringLiteral("la caja cuadra.");
  return text + (difference < 0 ? QStringLiteral("faltan ") : QStringLiteral("sobran ")) +
         formatCLP(difference < 0 ? -difference : difference) + QLatin1Char('.');
}

// Builds the body from top to bottom. The difference line is added only when the expected cash is
// known, and the warning only for a positive item count.
CashCloseConfirm::CashCloseConfirm(int64_t countedCents, int pendingItems, std::optional<int64_t> expectedCents,
                                   QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(10);
  auto* title = new QLabel(QStringLiteral("¿Cerrar la caja?"), this);
  title->setFont(AppTextStyles::headerTitle().font());
  column->addWidget(title);
  QStringList texts{QStringLiteral("Vas a declarar ") + formatCLP(countedCents) + QStringLiteral(" contados en el cajón.")};
  if (expectedCents) texts << cashCloseDifferenceText(countedCents, *expectedCents);
  texts << QStringList{
      QStringLiteral("• El arqueo queda registrado y no se puede editar."),
      QStringLiteral("• Las ventas siguientes van a una caja nueva."),
      QStringLiteral("• Se imprime el comprobante si hay impresora."),
  };
  for (const auto& text : texts) {
    auto* line = new QLabel(text, this);
    line->setWordWrap(true);
    column->addWidget(line);
    // Kept in display order for bodyText(), which joins these lines and then the warning; the
    // title and the buttons are not part of it.
    lines_.append(line);
  }
  if (pendingItems > 0) {
    warning_ = new QLabel(cashPendingSaleWarning(pendingItems), this);
    warning_->setWordWrap(true);
    warning_->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::of(this).colors.error.name()));
    column->addWidget(warning_);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  back_ = new QPushButton(QStringLiteral("Volver a contar"), this);
  back_->setProperty("variant", "text");
  confirm_ = new QPushButton(QStringLiteral("Cerrar caja"), this);
  // Closing is final, so a double click must count as one answer.
  markOncePerIntent(confirm_);
  confirm_->setProperty("variant", "filled");
  buttons->addWidget(back_);
  buttons->addWidget(confirm_);
  column->addSpacing(6);
  column->addLayout(buttons);
  connect(back_, &QPushButton::clicked, this, [this] { Q_EMIT answered(false); });
  connect(confirm_, &QPushButton::clicked, this, [this] { Q_EMIT answered(true); });
}

QString CashCloseConfirm::bodyText() const {
  QStringList out;
  for (auto* l : lines_) out.append(l->text());
  if (warning_) out.append(warning_->text());
  return out.join(QLatin1Char('\n'));
}

Future<bool> confirmCashClose(QWidget* context, int64_t countedCents, int pendingItems,
                              std::optional<int64_t> expectedCents) {
  auto* content = new CashCloseConfirm(countedCents, pendingItems, expectedCents);
  auto* dialog = new AppDialog(context, content, 480);
  QObject::connect(content, &CashCloseConfirm::answered, dialog, [dialog](bool yes) { dialog->finishWith(yes); });
  // The arqueo cannot be edited once stored: the keyboard waits on "Cerrar caja" only when
  // the count squares; with a difference (an empty count declares $0) or none known, on
  // "Volver a contar", so two Returns never store a shortage nobody read.
  const bool squares = expectedCents && *expectedCents == countedCents;
  QPushButton* first = squares ? content->confirmButton() : content->backButton();
  // A focused push button reacts to Return only when it is auto-default; otherwise only Space
  // would press it.
  first->setAutoDefault(true);
  // The zero timer puts the focus off until the event loop runs again, after the dialog has been
  // presented below. With the button as context, the call is dropped if the button is destroyed
  // first.
  QTimer::singleShot(0, first, [first] { first->setFocus(); });
  // A dialog that ends without an answer gives an empty result, which is read as false, so the
  // session is closed only on an explicit yes.
  return presentForResult<bool>(dialog).then(QtFuture::Launch::Sync,
                                             [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

}  // namespace morvia
