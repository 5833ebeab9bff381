#pragma once
// The amount entry of the opening and closing screens: one total in whole pesos, or the
// pieces counted per bank note and coin. Every edit, and every switch of mode, reports
// the value of the mode in force (cents) to the change callback; nothing is reported
// before the first edit or switch. A total, count or sum that is not an amount or does
// not fit is no value (reported as none), with its message under its row: the drawer
// never opens or closes on a figure other than the one shown.
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace morvia {

class ClpPriceField;
class PillSegmentedControl;

class CashAmountInput : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { total, denominations };

  CashAmountInput(const QString& label, std::function<void(std::optional<int64_t> cents)> onChanged, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  // Enter in the total moves the keyboard to `target` (the screen's button); in a count
  // field, to the next one, and from the last to `target`.
  void setEnterTarget(QWidget* target);
  // The cents of the mode in force; none while a figure is not an amount or does not fit.
  std::optional<int64_t> value() const;

  PillSegmentedControl* modeControl() const { return segments_; }
  ClpPriceField* totalField() const { return total_; }
  // The count field of each denomination, in the order of cashDenominations().
  const QList<QLineEdit*>& countFields() const { return counts_; }
  // The subtotal label of each row ("" when the count is 0).
  const QList<QLabel*>& subtotalLabels() const { return subtotals_; }
  QLabel* countedTotalLabel() const { return countedTotal_; }
  // The message under each count row, and under the counted total ("" when none).
  const QList<QLabel*>& countErrorLabels() const { return countErrors_; }
  QLabel* totalErrorLabel() const { return totalError_; }

 private:
  std::optional<int64_t> totalValue() const;
  std::optional<int64_t> countsValue() const;
  void redrawGrid();
  void report();

  std::function<void(std::optional<int64_t>)> onChanged_;
  Mode mode_ = Mode::total;
  PillSegmentedControl* segments_ = nullptr;
  QWidget* grid_ = nullptr;
  ClpPriceField* total_ = nullptr;
  QList<QLineEdit*> counts_;
  QList<QLabel*> subtotals_;
  QList<QLabel*> countErrors_;
  QLabel* countedTotal_ = nullptr;
  QLabel* totalError_ = nullptr;
};

// A count row read: its pieces and subtotal in cents (0 for an empty row), or the
// words that say why it gives none.
struct CashCountReading {
  std::optional<int64_t> pieces;
  std::optional<int64_t> cents;
  QString problem;
};

// The row of `denominationPesos` holding `text`: the pieces through the one amount reader
// (digits only), and their value, which must stay within the largest amount.
CashCountReading readCashCount(const QString& text, int64_t denominationPesos);

// The sum of the rows' cents; none when one has none or the sum passes the largest amount.
std::optional<int64_t> cashCountsTotal(const QList<CashCountReading>& rows);

}  // namespace morvia
