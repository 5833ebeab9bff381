#pragma once
// The selling screen's view of the active sale's lines: a header with the void button,
// the rows, and in the wide table form the column header and the footer. It keeps a
// keyboard cursor on one line (by line id, so it stays on its line while others come
// and go), highlights a line that was just added or increased for 900 ms, removes
// lines with an undo offer and carries out the cart keys the screen routes to it. All
// changes go through the sale notifier; the panel only watches its state.
#include "core/providers/on_ui.h"
#include "core/providers/scope.h"
#include "features/pos/domain/cart_item_entity.h"
#include "features/pos/domain/pos_state.h"
#include "platform/clock.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace morvia {

class CartItemRow;
class ClockTransition;
class PosNotifier;

struct CartPanelOptions {
  bool tableMode = false;  // the screen embeds the checkout (market layout, wide)
  bool wide = false;       // the screen is wider than 700
  // The screen's weight or hours editor of a line (see editCartLineQuantity).
  std::function<void(int index)> onEditWeight{};
  // The screen's confirmation of voiding the sale, given the item count.
  std::function<void(int64_t itemCount)> onVoidSale{};
  // Where a failed change of a line is shown (the screen's message line); without one,
  // a snack bar over the panel.
  FailureSink onFailure{};
};

// The column header of the table form: "PRODUCTO", "PRECIO", "CANTIDAD", "TOTAL".
class CartTableHeader : public QWidget {
  Q_OBJECT
 public:
  explicit CartTableHeader(QWidget* parent = nullptr);
  QList<QLabel*> labels() const { return labels_; }

 private:
  QList<QLabel*> labels_;
};

class CartPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kFlashMs = 900;
  static constexpr int kTableMinWidth = 660;
  static constexpr int kScrollMs = 220;
  static constexpr int kUndoSnackMs = 4000;

  CartPanel(Scope& scope, CartPanelOptions options, QWidget* parent = nullptr);
  ~CartPanel() override;

  void setTableMode(bool tableMode);
  void setWide(bool wide);
  bool tableMode() const { return options_.tableMode; }
  bool isWide() const { return options_.wide; }
  // The rows are drawn in table form (table mode and at least 660 wide).
  bool isTableForm() const { return tableForm_; }

  // A key-down or key-repeat event routed by the screen; true when the key was used.
  // `searchEmpty`: the code-entry field holds no text.
  bool handleKey(const QKeyEvent& event, bool searchEmpty);

  // The cursor's line index: -1 without lines; the last line without a cursor or when
  // its line is gone.
  int cursorIndex() const;
  const std::optional<QString>& cursorId() const { return cursorId_; }
  const std::optional<QString>& flashId() const { return flashId_; }
  bool canUndo() const { return lastRemoved_.has_value(); }

  void moveCursor(int step);
  // Removes the line with the undo offer; indexes outside the cart are ignored.
  [[nodiscard]] Future<void> removeAt(int index);
  void undoRemove();

  // The offset the line list was last asked to scroll to (it animates there).
  int scrollTarget() const { return scrollTarget_; }

  QList<CartItemRow*> rows() const { return rows_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* countLabel() const { return count_; }
  QPushButton* voidButton() const { return void_; }
  QWidget* emptyView() const { return empty_; }
  CartTableHeader* tableHeader() const { return header_; }
  QLabel* footerLabel() const { return footer_; }
  QScrollArea* scrollArea() const { return scroll_; }

  // The texts of the header count and the footer.
  static QString countText(int64_t itemCount);
  static QString footerText(int lineCount, int64_t itemCount);
  // The promotion label of a line: the names of the applied promotions touching it, in
  // their order, joined by ", "; none when no promotion touches it.
  static std::optional<QString> promoLabel(const PosState& state, int index);
  // The line a change from `previous` to `next` brought forward: a new line (or the last
  // one), or the first line whose quantity grew; none otherwise.
  static std::optional<int> changedIndex(const PosState& previous, const PosState& next);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onState();
  void render();
  void renderRows();
  void revealItem(int index);
  void scrollTo(int index, int count);
  void restyle();
  // Lets a change of the cart run on; its failure goes to onFailure.
  void report(QFuture<void> change);
  void showFailure(const Failure& failure);

  std::shared_ptr<PosNotifier> pos_;
  std::shared_ptr<Clock> clock_;
  CartPanelOptions options_;
  PosState previous_;
  bool hasPrevious_ = false;
  std::optional<QString> cursorId_;
  std::optional<QString> flashId_;
  TimerHandle flashTimer_;
  struct Removed {
    int index = 0;
    CartItemEntity line;
    std::optional<QString> saleId;  // undo never crosses into another sale
  };
  std::optional<Removed> lastRemoved_;
  bool tableForm_ = false;
  int scrollTarget_ = 0;

  QLabel* title_ = nullptr;
  QLabel* count_ = nullptr;
  QPushButton* void_ = nullptr;
  QWidget* topDivider_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* empty_ = nullptr;
  QWidget* lines_ = nullptr;
  CartTableHeader* header_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* rowsHost_ = nullptr;
  QWidget* footerBox_ = nullptr;
  QLabel* footer_ = nullptr;
  QList<CartItemRow*> rows_;
  std::unique_ptr<ClockTransition> scrollAnimation_;  // on the clock, like the highlight
  int scrollFrom_ = 0;
};

// Opens the weight dialog (product line) or the hours dialog (service line) for the line
// at `index`, starting from its weighed quantity; a confirmed value goes to
// `updateWeightAt`, whose failure goes to `onFailure`. `onClosed` runs when the dialog
// has closed (confirmed or not); an index outside the cart or a unit line opens nothing
// and runs it at once.
void editCartLineQuantity(QWidget* context, const std::shared_ptr<PosNotifier>& pos, int index,
                          std::function<void()> onClosed, FailureSink onFailure);

}  // namespace morvia
