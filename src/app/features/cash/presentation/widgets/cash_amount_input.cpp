/*
 * Takes a cash amount either as one total or as a count for each note and coin, and reports it in
 * cents. Both entries are built at the start and keep their text; the mode decides which is shown
 * and which value() reads. Edits and changes of mode end in report(), which hands the owner the
 * amount, or nothing when it cannot be read. The grid's drawing and its value go through the same
 * two functions, readCashCount and cashCountsTotal, so the messages shown agree with the amount
 * reported.
 */
#include "features/cash/presentation/widgets/cash_amount_input.h"

#include "core/theme/app_theme.h"
#include "core/utils/checked_money.h"
#include "core/utils/money.h"
#include "core/utils/peso_input.h"
#include "core/widgets/clp_price_field.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/pill_segmented_control.h"
#include "features/cash/domain/cash_counting.h"
#include "features/cash/presentation/widgets/cash_icons.h"

#include <QtCore/QTimer>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

// Enter moves on as Tab does, so the kit scrolls the next part into view as it does for
// Tab (at 1024x700 "Cerrar caja" sits below the fold).
void CashAmountInput::setEnterTarget(QWidget* target) {
  // Meant to be called once: a further call adds connections and leaves the earlier ones in place.
  connect(total_->lineEdit(), &QLineEdit::returnPressed, target, [target] { target->setFocus(Qt::TabFocusReason); });
  // Chains the counts in grid order: with three of them, the first leads to the second, the second
  // to the third and the third to the target. The receiver is also the context, so a connection
  // ends with the widget it would focus.
  for (qsizetype i = 0; i < counts_.size(); ++i) {
    QWidget* next = i + 1 < counts_.size() ? static_cast<QWidget*>(counts_[i + 1]) : target;
    connect(counts_[i], &QLineEdit::returnPressed, next, [next] { next->setFocus(Qt::TabFocusReason); });
  }
}

// Gives the count, its worth in cents and a problem text. A count of 3 for a denomination of 1000
// gives 3, the cents of 3000 pesos and no problem; unreadable text gives neither number; a count
// whose worth is too large keeps the count but has no cents.
CashCountReading readCashCount(const QString& text, int64_t denominationPesos) {
  // A blank row is a count of 0, not an error, so the rows left untouched do not hold up the
  // total.
  if (text.trimmed().isEmpty()) return {0, 0, QString()};
  const QString tooLarge = QStringLiteral("La cantidad es demasiado grande");
  const PesoReading read = readPesos(text);
  if (!read.pesos) {
    // Digits alone that the reader refuses are too many of them: said as a count.
    const QString t = text.trimmed();
    // Blank text has returned above, so this cannot be true merely because there are no characters
    // to test.
    const bool digitsOnly = std::all_of(t.cbegin(), t.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return {std::nullopt, std::nullopt, digitsOnly ? tooLarge : read.problem};
  }
  // The multiplication yields nothing on overflow, which has to be tested before the limit; past
  // both tests the product is within kMaxPesos when it is turned into cents.
  const auto pesos = checkedMultiply(*read.pesos, denominationPesos);
  if (!pesos || *pesos > kMaxPesos)
    return {read.pesos, std::nullopt, tooLarge};
  return {read.pesos, pesosToCents(*pesos), QString()};
}

// One row without cents leaves the whole total without a value, so a partial sum is not passed off
// as the cash counted. No rows at all give 0.
std::optional<int64_t> cashCountsTotal(const QList<CashCountReading>& rows) {
  int64_t cents = 0;
  for (const CashCountReading& row : rows) {
    if (!row.cents) return std::nullopt;
    const auto sum = checkedAdd(cents, *row.cents);
    // Rows that each fit can still exceed the limit together, so it is checked after every
    // addition.
    if (!sum || centsToPesos(*sum) > kMaxPesos) return std::nullopt;
    cents = *sum;
  }
  return cents;
}

namespace {

QLabel* groupLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setProperty("muted", true);
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
  return label;
}

}  // namespace

// Does not call onChanged itself: the owner starts from a value of its own until the first edit or
// change of mode.
CashAmountInput::CashAmountInput(const QString& label, std::function<void(std::optional<int64_t>)> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  // Each item carries its Mode as an int, which the handler below casts back.
  segments_ = new PillSegmentedControl(
      {PillItem{QVariant(int(Mode::total)), QStringLiteral("Monto total"), std::nullopt},
       PillItem{QVariant(int(Mode::denominations)), QStringLiteral("Por denominación"), std::nullopt}},
      QVariant(int(Mode::total)), this);
  column->addWidget(segments_, 0, Qt::AlignLeft);
  connect(segments_, &PillSegmentedControl::changed, this,
          [this](const QVariant& value) { setMode(Mode(value.toInt())); });


  // One total.
  ClpPriceField::Options options;
  options.label = label;
  options.prefixIcon = [](const AppTheme& theme) { return cashIcon(CashIcon::cash, theme.colors.onSurfaceVariant, 20); };
  total_ = new ClpPriceField(options, this);
  column->addWidget(total_);
  connect(total_->lineEdit(), &QLineEdit::textChanged, this, [this] { report(); });

  // The grid of bank notes and coins.
  grid_ = new QWidget(this);
  auto* grid = grid_;
  auto* gridColumn = new QVBoxLayout(grid);
  gridColumn->setContentsMargins(0, 0, 0, 0);
  gridColumn->setSpacing(8);
  const auto& denominations = cashDenominations();
  QGridLayout* rows = nullptr;
  int row = 0;
  for (int i = 0; i < denominations.size(); ++i) {
    const auto& d = denominations[i];
    // A heading and a fresh grid start at the first denomination and wherever isBill flips, so the
    // list must keep notes together and coins together or headings would repeat. Testing i == 0
    // first keeps i - 1 in range and makes sure rows is set before its first use.
    if (i == 0 || d.isBill != denominations[i - 1].isBill) {
      gridColumn->addWidget(groupLabel(d.isBill ? QStringLiteral("Billetes") : QStringLiteral("Monedas"), grid));
      auto* holder = new QWidget(grid);
      rows = new QGridLayout(holder);
      rows->setContentsMargins(0, 0, 0, 0);
      rows->setHorizontalSpacing(12);
      rows->setVerticalSpacing(6);
      // The empty fourth column takes the spare width, which keeps count and subtotal next to the
      // value.
      rows->setColumnStretch(3, 1);
      gridColumn->addWidget(holder);
      row = 0;
    }
    auto* value = new QLabel(QStringLiteral("$") + formatThousands(d.pesos), grid);
    value->setFixedWidth(84);
    auto* count = new QLineEdit(grid);
    count->setFixedWidth(76);
    count->setAlignment(Qt::AlignCenter);
    count->setPlaceholderText(QStringLiteral("0"));
    count->setInputMethodHints(Qt::ImhDigitsOnly);
    count->setAccessibleName(QStringLiteral("$") + formatThousands(d.pesos));
    auto* subtotal = new QLabel(grid);
    subtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rows->addWidget(value, row, 0);
    rows->addWidget(count, row, 1);
    rows->addWidget(subtotal, row, 2);
    // What the count cannot be read as, or a value that does not fit, under its row;
    // the count stays as typed.
    auto* error = makeFieldError(grid);
    // Each denomination takes two grid lines, the controls and the message across all four
    // columns: the first uses 0 and 1, the next 2 and 3.
    rows->addWidget(error, row + 1, 0, 1, 4);
    row += 2;
    // The three lists share the index of cashDenominations(); redrawGrid() and readCashRows() rely
    // on that order.
    counts_.append(count);
    subtotals_.append(subtotal);
    countErrors_.append(error);
    connect(count, &QLineEdit::textChanged, this, [this] {
      redrawGrid();
      report();
    });
  }
  auto* totalRow = new QFrame(grid);
  totalRow->setObjectName(QStringLiteral("CashCountedTotal"));
  // The selector names this one frame, so the background and rounding do not spread to the labels
  // inside it.
  const auto paintTotalRow = [totalRow] {
    totalRow->setStyleSheet(QStringLiteral("#CashCountedTotal { background: %1; border-radius: 12px; }")
                                .arg(AppTheme::of(totalRow).colors.primaryContainer.name()));
  };
  paintTotalRow();
  redrawOnThemeChange(totalRow, paintTotalRow);
  auto* totalLayout = new QHBoxLayout(totalRow);
  totalLayout->setContentsMargins(16, 10, 16, 10);
  const auto onContainer = [](const AppTheme& theme) { return theme.colors.onPrimaryContainer; };
  auto* totalCaption = new QLabel(QStringLiteral("Total contado"), totalRow);
  setThemedTextColor(totalCaption, onContainer);
  countedTotal_ = new QLabel(totalRow);
  QFont strong = countedTotal_->font();
  strong.setBold(true);
  countedTotal_->setFont(strong);
  setThemedTextColor(countedTotal_, onContainer);
  totalLayout->addWidget(totalCaption);
  totalLayout->addStretch();
  totalLayout->addWidget(countedTotal_);
  gridColumn->addWidget(totalRow);
  totalError_ = makeFieldError(grid);
  gridColumn->addWidget(totalError_);
  column->addWidget(grid);
  grid->hide();  // only the entry of the mode in force is shown, at its own height
  // Blank counts add up to 0, so the total starts as an amount and not as a dash.
  redrawGrid();

  // The total field takes the focus when it is shown.
  QTimer::singleShot(0, total_->lineEdit(), [field = total_->lineEdit()] { field->setFocus(); });
}

void CashAmountInput::setMode(Mode mode) {
  // Also stops the round trip through the segments: mode_ is set before setSelected(), so a
  // changed signal coming back from it finds the same mode and ends here.
  if (mode == mode_) return;
  mode_ = mode;
  segments_->setSelected(QVariant(int(mode)));
  total_->setVisible(mode == Mode::total);
  grid_->setVisible(mode == Mode::denominations);
  if (mode == Mode::total) total_->lineEdit()->setFocus();
  // The entries hold separate amounts, so a switch alone can change the value: with 5000 typed as
  // total and no counts, going to the grid reports 0, and going back reports the cents of 5000
  // again.
  report();
}

std::optional<int64_t> CashAmountInput::value() const {
  return mode_ == Mode::total ? totalValue() : countsValue();
}

std::optional<int64_t> CashAmountInput::totalValue() const {
  const auto pesos = total_->amount();
  return pesos ? pesosToCents(*pesos) : std::nullopt;
}

namespace {

// Walks the denominations and not the fields, so counts must hold one field for each, in the same
// order.
QList<CashCountReading> readCashRows(const QList<QLineEdit*>& counts) {
  const auto& denominations = cashDenominations();
  QList<CashCountReading> rows;
  for (int i = 0; i < denominations.size(); ++i) rows.append(readCashCount(counts[i]->text(), denominations[i].pesos));
  return rows;
}

}  // namespace

std::optional<int64_t> CashAmountInput::countsValue() const { return cashCountsTotal(readCashRows(counts_)); }

// Reads the rows once and draws subtotals, messages and total from that single reading.
void CashAmountInput::redrawGrid() {
  const QList<CashCountReading> rows = readCashRows(counts_);
  bool rowsRead = true;
  for (int i = 0; i < rows.size(); ++i) {
    const CashCountReading& r = rows[i];
    // A worth of 0 is left blank, so only the rows that add something show a subtotal.
    subtotals_[i]->setText(r.cents && *r.cents > 0 ? formatCLP(*r.cents) : QString());
    setFieldError(countErrors_[i], r.problem);
    rowsRead = rowsRead && r.cents.has_value();
  }
  const auto total = cashCountsTotal(rows);
  countedTotal_->setText(total ? formatCLP(*total) : QStringLiteral("—"));
  // Shown only when each row has an amount and the sum alone fails; otherwise the message under
  // the row already explains the dash.
  setFieldError(totalError_, rowsRead && !total ? QStringLiteral("El total contado es demasiado grande") : QString());
}

// The value is worked out afresh from the entry in force at each call; an owner may pass no
// callback.
void CashAmountInput::report() {
  if (onChanged_) onChanged_(value());
}

}  // namespace morvia
