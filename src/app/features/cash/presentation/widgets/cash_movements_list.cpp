/*
 * Rebuilds a column of rows from the notifier's current list each time that notifier signals a
 * change. The constructor prepares the empty column, subscribes and draws once; later changes go
 * through the same full rebuild, so no row is patched with new data. The strings behind rowTexts
 * are refilled in the same pass as the widgets, so both describe the same list.
 */
#include "features/cash/presentation/widgets/cash_movements_list.h"

#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/widgets/small_views.h"
#include "features/cash/presentation/providers/cash_providers.h"
#include "features/cash/presentation/widgets/cash_icons.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

CashMovementsList::CashMovementsList(std::shared_ptr<CashMovementsNotifier> movements, QWidget* parent)
    : QWidget(parent), movements_(std::move(movements)) {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  connect(movements_.get(), &NotifierBase::changed, this, &CashMovementsList::render);
  render();
}

void CashMovementsList::render() {
  // takeAt gives up the layout item, so it must be deleted here. Its widget is still a child of
  // this view and goes through deleteLater, which destroys it only once control is back in the
  // event loop.
  while (auto* item = column_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  rows_.clear();
  const auto& list = movements_->state();
  // An absent list and an empty one end the same way; rows_ is already cleared by then, so
  // rowTexts is empty too.
  if (!list || list->isEmpty()) {
    hide();
    return;
  }
  column_->addWidget(new SectionLabel(QStringLiteral("Movimientos de efectivo"), false, this));
  for (const auto& m : *list) {
    const bool in = cashMovementIsIn(m.reason);
    const auto tone = [in](const AppTheme& theme) { return in ? theme.colors.primary : theme.colors.error; };
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* arrow = new QLabel(row);
    setThemedCashIcon(arrow, in ? CashIcon::arrowIn : CashIcon::arrowOut, tone, 18);
    line->addWidget(arrow, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* label = new QLabel(cashMovementLabel(m.reason), row);
    label->setTextFormat(Qt::PlainText);
    texts->addWidget(label);
    const QString notes = m.notes.value_or(QString());
    if (!notes.isEmpty()) {
      auto* note = new QLabel(notes, row);
      note->setTextFormat(Qt::PlainText);
      note->setWordWrap(true);
      note->setProperty("muted", true);
      note->setFont(AppTextStyles::productSub().font());
      texts->addWidget(note);
    }
    line->addLayout(texts, 1);
    // The sign comes from the reason, not from the number: "+" for money in, U+2212 (the true
    // minus, not a hyphen) for money out.
    const QString amount = (in ? QStringLiteral("+") : QString(QChar(0x2212))) + formatCLP(m.amountCents);
    auto* value = new QLabel(amount, row);
    QFont strong = value->font();
    strong.setBold(true);
    value->setFont(strong);
    setThemedTextColor(value, tone);
    line->addWidget(value, 0, Qt::AlignTop);
    column_->addWidget(row);
    // Without a note the two bars stay, so the row reads "label||+amount" and still splits into
    // three parts.
    rows_.append(label->text() + QLatin1Char('|') + notes + QLatin1Char('|') + amount);
  }
  show();
}

}  // namespace morvia
