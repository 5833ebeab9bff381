#pragma once
// The amount entry of the opening and closing screens: one total in whole pesos, or the
// pieces counted per bank note and coin. Every edit, and every switch of mode, reports
// the value of the mode in force (cents) to the change callback; nothing is reported
// before the first edit or switch. Amounts that do not fit count as 0.
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;

namespace morvia {

class ClpPriceField;
class PillSegmentedControl;

class CashAmountInput : public QWidget {
  Q_OBJECT
 public:
  enum class Mode { total, denominations };

  CashAmountInput(const QString& label, std::function<void(int64_t cents)> onChanged, QWidget* parent = nullptr);

  Mode mode() const { return mode_; }
  void setMode(Mode mode);
  // Enter in the total moves the keyboard to `target` (the screen's button); in a count
  // field, to the next one, and from the last to `target`.
  void setEnterTarget(QWidget* target);
  int64_t value() const;

  PillSegmentedControl* modeControl() const { return segments_; }
  ClpPriceField* totalField() const { return total_; }
  // The count field of each denomination, in the order of cashDenominations().
  const QList<QLineEdit*>& countFields() const { return counts_; }
  // The subtotal label of each row ("" when the count is 0).
  const QList<QLabel*>& subtotalLabels() const { return subtotals_; }
  QLabel* countedTotalLabel() const { return countedTotal_; }

 private:
  int64_t totalValue() const;
  int64_t countsValue() const;
  void redrawGrid();
  void report();

  std::function<void(int64_t)> onChanged_;
  Mode mode_ = Mode::total;
  PillSegmentedControl* segments_ = nullptr;
  QWidget* grid_ = nullptr;
  ClpPriceField* total_ = nullptr;
  QList<QLineEdit*> counts_;
  QList<QLabel*> subtotals_;
  QLabel* countedTotal_ = nullptr;
};

// A field's count: its trimmed text as an integer, 0 when empty, not a number or too large.
int64_t cashCountOf(const QString& text);

}  // namespace morvia
