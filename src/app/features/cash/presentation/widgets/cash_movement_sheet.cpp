/*
 * Collects the reason, amount and optional detail of a cash movement and registers it through the
 * session actions. Chip clicks and amount edits both lead to render(), which derives the checked
 * chip and the save button's text and state from the chosen reason, the amount and the saving
 * flag. The save button and Enter lead to save(), which checks the same conditions again. A
 * success emits recorded, which showCashMovementSheet() turns into the sheet's true result; a
 * failure reopens the form with a message.
 */
#include "features/cash/presentation/widgets/cash_movement_sheet.h"

#include "core/providers/future_steps.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/once_per_intent.h"
#include "core/widgets/overlays.h"
#include "core/widgets/snack_bar.h"
#include "features/cash/domain/cash_counting.h"
#include "features/cash/domain/cash_session_actions.h"
#include "features/cash/presentation/widgets/cash_icons.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

CashMovementSheet::CashMovementSheet(std::shared_ptr<CashSessionActions> actions, QString sessionId, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), sessionId_(std::move(sessionId)) {
  const auto colors = AppTheme::of(this).colors;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 8, 24, 20);
  column->setSpacing(12);
  auto* title = new QLabel(QStringLiteral("Movimiento de caja"), this);
  title->setFont(AppTextStyles::headerTitle().font());
  column->addWidget(title);
  auto* text = new QLabel(
      QStringLiteral("Plata que entra o sale del cajón fuera de una venta. Queda registrada y no se puede editar."), this);
  text->setWordWrap(true);
  text->setProperty("muted", true);
  column->addWidget(text);

  auto* chips = new QWidget(this);
  auto* grid = new QGridLayout(chips);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(8);
  int i = 0;
  for (const auto reason : kCashMovementReasons) {
    const bool in = cashMovementIsIn(reason);
    auto* chip = new QPushButton(cashMovementLabel(reason), chips);
    chip->setProperty("chip", true);
    chip->setCheckable(true);
    chip->setIcon(cashIcon(in ? CashIcon::arrowIn : CashIcon::arrowOut, in ? colors.primary : colors.error, 16));
    connect(chip, &QPushButton::clicked, this, [this, reason] { choose(reason); });
    // Two chips per row: the third one (i = 2) lands in row 1, column 0.
    grid->addWidget(chip, i / 2, i % 2);
    // Appended in the order of kCashMovementReasons; render() pairs chips and reasons by index.
    chips_.append(chip);
    ++i;
  }
  column->addWidget(chips);

  ClpPriceField::Options options;
  options.label = QStringLiteral("Monto");
  options.prefixIcon = [](const AppTheme& theme) { return cashIcon(CashIcon::cash, theme.colors.onSurfaceVariant, 20); };
  amount_ = new ClpPriceField(options, this);
  connect(amount_->lineEdit(), &QLineEdit::textChanged, this, [this] { render(); });
  column->addWidget(amount_);

  auto* detailLabel = new QLabel(QStringLiteral("Detalle (opcional)"), this);
  column->addWidget(detailLabel);
  detail_ = new QLineEdit(this);
  detail_->setPlaceholderText(QStringLiteral("A quién, por qué, N° de comprobante…"));
  detail_->setAccessibleName(QStringLiteral("Detalle (opcional)"));
  column->addWidget(detail_);

  save_ = new QPushButton(this);
  markOncePerIntent(save_);  // one movement per intent: a double click registers it once
  save_->setProperty("variant", "filled");
  save_->setMinimumHeight(48);
  save_->setIcon(cashIcon(CashIcon::check, colors.onPrimary, 20));
  connect(save_, &QPushButton::clicked, this, [this] { save(); });
  column->addWidget(save_);
  // Enter in the amount or the detail saves once the reason and the amount are there
  // (save() checks both); before that it does nothing.
  connect(amount_->lineEdit(), &QLineEdit::returnPressed, this, [this] { save(); });
  connect(detail_, &QLineEdit::returnPressed, this, [this] { save(); });
  // Comes last because render() writes to the chips, the amount field and the save button, which
  // must all exist; it also gives the button its first text.
  render();
}

// A field without a usable value reads as 0, which render() and save() both treat as no amount.
int64_t CashMovementSheet::amountCents() const { return centsFromPesos(amount_->value()).value_or(0); }

void CashMovementSheet::choose(CashMovementReason reason) {
  reason_ = reason;
  render();
}

void CashMovementSheet::render() {
  // A checkable button toggles itself when clicked, so a second click on the chosen chip would
  // uncheck it. Setting every chip from reason_ undoes that: a reason can be changed but not
  // cleared.
  for (int i = 0; i < chips_.size(); ++i) chips_[i]->setChecked(reason_ && kCashMovementReasons[i] == *reason_);
  const int64_t amount = amountCents();
  // With a reason for money out and 5000 pesos typed, the button reads "Registrar salida de
  // $5.000", so the user sees direction and amount before saving.
  if (reason_ && amount > 0) {
    save_->setText((cashMovementIsIn(*reason_) ? QStringLiteral("Registrar ingreso de ")
                                               : QStringLiteral("Registrar salida de ")) +
                   formatCLP(amount));
  } else {
    save_->setText(QStringLiteral("Elige la razón y el monto"));
  }
  save_->setEnabled(reason_ && amount > 0 && !saving_);
}

void CashMovementSheet::save() {
  const int64_t amount = amountCents();
  // Enter calls save() directly, past the disabled button, so the conditions are tested here too;
  // saving_ stops a second Enter from registering the movement twice.
  if (!reason_ || amount <= 0 || saving_) return;
  // Set before render(), which reads it to disable the button while the request is under way.
  // Success leaves it set, so one sheet records at most one movement.
  saving_ = true;
  render();
  onUi(
      attempt([&] { return actions_->registerMovement(amount, detail_->text(), *reason_, sessionId_); }), this,
      [this] { Q_EMIT recorded(); },
      [this](const Failure& failure) {
        // Cleared before render() so that the button comes back; the reason, amount and detail are
        // untouched and the user can try again.
        saving_ = false;
        render();
        SnackBar::show(this, QStringLiteral("No se pudo registrar: ") + failure.message());
      });
}

// The sheet finishes with true only on the recorded signal; closing it any other way leaves the
// result empty, which becomes false.
Future<bool> showCashMovementSheet(QWidget* context, std::shared_ptr<CashSessionActions> actions,
                                    const QString& sessionId) {
  auto* content = new CashMovementSheet(std::move(actions), sessionId);
  auto* sheet = new BottomSheet(context, content, std::nullopt);
  QObject::connect(content, &CashMovementSheet::recorded, sheet, [sheet] { sheet->finishWith(true); });
  return presentForResult<bool>(sheet).then(QtFuture::Launch::Sync,
                                            [](const std::optional<bool>& answer) { return answer.value_or(false); });
}

}  // namespace morvia
