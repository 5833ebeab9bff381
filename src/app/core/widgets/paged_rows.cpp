#include "core/widgets/paged_rows.h"

#include "core/theme/app_theme.h"
#include "platform/background_pool.h"

#include <QtCore/QEvent>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

namespace {

// A column that gives each of its items the height it asks for at the column's width,
// top to bottom, whatever height the column has at that moment. A box layout squeezes
// its items when they ask for more than it has, and a growing list asks for more on
// every new row until the scroll area gives it room a moment later: every row would be
// laid out twice per turn, squeezed and then stretched back. Here an item whose place did
// not change is not touched.
class StackedRowsLayout : public QVBoxLayout {
 public:
  using QVBoxLayout::QVBoxLayout;

  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    const QMargins margins = contentsMargins();
    const int x = rect.x() + margins.left();
    const int width = std::max(0, rect.width() - margins.left() - margins.right());
    int y = rect.y() + margins.top();
    bool first = true;
    for (int i = 0; i < count(); ++i) {
      QLayoutItem* item = itemAt(i);
      if (item->isEmpty()) continue;
      if (!first) y += spacing();
      first = false;
      const int asked = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
      const int height = std::max(asked, item->minimumSize().height());
      item->setGeometry(QRect(x, y, width, height));
      y += height;
    }
  }
};

}  // namespace

PagedRowList::PagedRowList(QWidget* parent, int pageSize) : QScrollArea(parent), pageSize_(std::max(1, pageSize)) {
  setObjectName(QStringLiteral("PagedRowList"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  outer_ = new QVBoxLayout(content);
  outer_->setContentsMargins(0, 0, 0, 0);
  outer_->setSpacing(0);
  content_ = new QWidget(content);
  column_ = new StackedRowsLayout(content_);
  column_->setContentsMargins(16, 4, 16, 16);
  column_->setSpacing(8);
  outer_->addWidget(content_);
  more_ = new QPushButton(QStringLiteral("Cargar más"), content);
  more_->setObjectName(QStringLiteral("LoadMoreButton"));
  more_->setProperty("variant", QStringLiteral("outlined"));
  more_->hide();
  connect(more_, &QPushButton::clicked, this, &PagedRowList::loadMore);
  outer_->addWidget(more_, 0, Qt::AlignHCenter);
  end_ = new QSpacerItem(0, 16, QSizePolicy::Minimum, QSizePolicy::Fixed);
  outer_->addSpacerItem(end_);
  outer_->addStretch();
  setWidget(content);
  // Rows take the theme's colours when they are built (a level's pill, a status chip):
  // after a switch they are built again, off screen, and take the place of the old ones
  // at the same scroll position, as a refresh does.
  redrawOnThemeChange(this, [this] {
    if (!rowFor_ || count_ == 0) return;
    RowFor again = rowFor_;
    setRows(count_, std::move(again), place());
  });
}

void PagedRowList::setRows(int count, RowFor rowFor, bool keepPlace) {
  setRows(count, std::move(rowFor), keepPlace ? place() : Place{});
}

PagedRowList::Place PagedRowList::place() const { return {target_, verticalScrollBar()->value()}; }

QWidget* PagedRowList::newRowsWidget() {
  // Made hidden under the holder, so its rows are styled once, where they stay.
  auto* rows = new QWidget;
  rows->hide();
  rows->setParent(widget());
  auto* column = new StackedRowsLayout(rows);
  column->setContentsMargins(column_->contentsMargins());
  column->setSpacing(column_->spacing());
  return rows;
}

void PagedRowList::showRowsWidget(QWidget* rows) {
  auto* column = static_cast<QVBoxLayout*>(rows->layout());
  // Margins the page set meanwhile hold for the new rows too.
  column->setContentsMargins(column_->contentsMargins());
  column->setSpacing(column_->spacing());
  QWidget* old = content_;
  old->hide();
  delete outer_->replaceWidget(old, rows);
  content_ = rows;
  column_ = column;
  rows->show();
  // Deleted a block per turn, from a turn of its own on (one of its rows may be the sender
  // being handled, and deleting 50 rows costs as much as showing them); until then it
  // sits hidden after the new rows, so a search of the list's children meets the new ones
  // first.
  old->raise();
  deleteInParts(old);
}

void PagedRowList::deleteInParts(QWidget* rows) {
  QTimer::singleShot(0, rows, [this, rows] {
    const auto blocks = rows->findChildren<QWidget*>(QStringLiteral("PagedRowBlock"), Qt::FindDirectChildrenOnly);
    if (blocks.isEmpty()) {
      rows->deleteLater();
      return;
    }
    delete blocks.last();
    deleteInParts(rows);
  });
}

void PagedRowList::releaseRowFor() {
  if (!rowFor_) return;
  // What the rows were built from (often the whole answer) is freed on a pool thread.
  backgroundPool()->start([held = std::move(rowFor_)]() mutable { held = nullptr; });
  rowFor_ = nullptr;
}

void PagedRowList::setRows(int count, RowFor rowFor, Place place) {
  const bool keepPlace = place.rows > 0 || place.scroll > 0;
  restoreScroll_ = keepPlace ? place.scroll : -1;
  ++generation_;
  releaseRowFor();
  count_ = std::max(0, count);
  rowFor_ = std::move(rowFor);
  built_ = 0;
  // Whole pages, so "Cargar más" keeps adding pages of the same size.
  const int pages = std::max(1, (place.rows + pageSize_ - 1) / pageSize_);
  target_ = std::min(count_, pages * pageSize_);
  if (keepPlace && !builtWidgets_.isEmpty() && column_->count() > 0 && target_ > 0) {
    // A refresh: the rows on screen stay and each is replaced by its new one in place, a
    // few per turn (those of a refresh not finished yet too); rows past the new end go.
    dropRowsFrom(target_);
    updateMore();
    buildSome(kRowsPerTurn);
    scheduleBuild();
    return;
  }
  builtWidgets_.clear();
  // An empty container stays: a page may hold it from before its first rows.
  if (column_->count() > 0) showRowsWidget(newRowsWidget());
  if (!keepPlace) verticalScrollBar()->setValue(0);
  // The first rows at once, so the screen is never blank for a turn; with a place to
  // keep and nothing on screen, every row above it too, or the position would point into
  // rows not built yet.
  buildSome(keepPlace ? target_ : kRowsPerTurn);
  updateMore();
  scheduleBuild();
}

void PagedRowList::dropRowsFrom(int index) {
  while (builtWidgets_.size() > index) {
    if (QPointer<QWidget> row = builtWidgets_.takeLast()) {
      row->parentWidget()->layout()->removeWidget(row);
      row->hide();
      row->deleteLater();  // it may be the sender being handled
    }
  }
  // The blocks left empty go too.
  auto* blocks = static_cast<QVBoxLayout*>(content_->layout());
  while (blocks->count() > 0) {
    QWidget* last = blocks->itemAt(blocks->count() - 1)->widget();
    if (last->layout()->count() > 0) break;
    delete last;
  }
}

void PagedRowList::updateRows(int count, RowFor rowFor, const QList<int>& changed, int rows) {
  if (refreshing() || built_ == 0) return setRows(count, std::move(rowFor), Place{rows, verticalScrollBar()->value()});
  ++generation_;
  restoreScroll_ = -1;
  releaseRowFor();
  rowFor_ = std::move(rowFor);
  count_ = std::max(0, count);
  built_ = std::min(built_, count_);
  dropRowsFrom(built_);
  for (int index : changed)
    if (index >= 0 && index < built_) rebuildRow(index);
  const int pages = std::max(1, (std::max(rows, built_) + pageSize_ - 1) / pageSize_);
  target_ = std::min(count_, pages * pageSize_);
  updateMore();
  buildSome(kRowsPerTurn);
  scheduleBuild();
}

namespace {
// A row built after the page is shown joins the end of the window's Tab chain, after the
// side menu and the page bar: it is put back after the row above it (the list itself for
// the first), so Tab walks the rows in order, then "Cargar más", then what follows.
void chainAfter(QWidget* list, const QList<QPointer<QWidget>>& built, int index, QWidget* row, QWidget* more) {
  QWidget* before = list;
  for (int above = index - 1; above >= 0; --above)
    if (QWidget* r = built.value(above)) {
      before = r;
      break;
    }
  QWidget::setTabOrder(before, row);
  if (more) QWidget::setTabOrder(row, more);
}
}  // namespace

void PagedRowList::rebuildRow(int index) {
  QWidget* old = builtWidgets_.value(index);
  // The block the new row joins and its place there: the old row's, or after the nearest
  // row above it (a row function may have given no row at this index).
  QWidget* block = nullptr;
  int at = 0;
  if (old) {
    block = old->parentWidget();
    at = block->layout()->indexOf(old);
  } else {
    for (int above = index - 1; above >= 0 && !block; --above) {
      if (QWidget* row = builtWidgets_.value(above)) {
        block = row->parentWidget();
        at = block->layout()->indexOf(row) + 1;
      }
    }
    if (!block) block = openFirstBlock();
  }
  building_ = block;
  QWidget* row = rowFor_ ? rowFor_(index) : nullptr;
  building_ = nullptr;
  builtWidgets_[index] = row;
  QWidget* focused = QApplication::focusWidget();
  const bool hadFocus = old && focused && (focused == old || old->isAncestorOf(focused));
  if (row) {
    if (old) delete block->layout()->replaceWidget(old, row);
    else static_cast<QBoxLayout*>(block->layout())->insertWidget(at, row);
    chainAfter(this, builtWidgets_, index, row, nullptr);
    // Shown in the same turn the old row goes, so the place never stands empty.
    row->show();
    // The keyboard stays on the row it was on.
    if (hadFocus) focusRow(row);
  } else if (old) {
    block->layout()->removeWidget(old);
  }
  if (!old) return;
  old->hide();
  old->deleteLater();
}

void PagedRowList::focusRow(QWidget* row) {
  QWidget* target = row;
  if (!(row->focusPolicy() & Qt::TabFocus)) {
    for (QWidget* child : row->findChildren<QWidget*>()) {
      if (child->focusPolicy() & Qt::TabFocus) {
        target = child;
        break;
      }
    }
  }
  target->setFocus(Qt::OtherFocusReason);
}

void PagedRowList::loadMore() {
  if (!hasMore() || refreshing()) return;
  target_ = std::min(count_, target_ + pageSize_);
  updateMore();
  buildSome(kRowsPerTurn);
  scheduleBuild();
}

void PagedRowList::growWithRows() {
  if (growsWithRows_) return;
  growsWithRows_ = true;
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // Nothing to scroll, so no Tab stop of its own: Tab goes from the form's field before
  // straight to the first row.
  setFocusPolicy(Qt::NoFocus);
  // Part of the card or form around it: its colour shows through, not the window's.
  viewport()->setAutoFillBackground(false);
  widget()->setAutoFillBackground(false);
  widget()->installEventFilter(this);
  fitHeight();
}

bool PagedRowList::eventFilter(QObject* watched, QEvent* event) {
  // The rows' layout asks again as rows come, go or wrap anew: the height follows once
  // that turn's rows are in, not once per row.
  if (growsWithRows_ && watched == widget() && !fitQueued_ &&
      (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)) {
    fitQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { fitHeight(); }, Qt::QueuedConnection);
  }
  return QScrollArea::eventFilter(watched, event);
}

void PagedRowList::fitHeight() {
  fitQueued_ = false;
  if (!growsWithRows_) return;
  QWidget* content = widget();
  const int width = viewport()->width();
  int height = content->hasHeightForWidth() && width > 0 ? content->heightForWidth(width) : content->sizeHint().height();
  height = std::max(height, content->minimumSizeHint().height());
  const int frame = 2 * frameWidth();
  if (this->height() != height + frame) setFixedHeight(height + frame);
}

void PagedRowList::setEndPadding(int pixels) {
  end_->changeSize(0, std::max(0, pixels), QSizePolicy::Minimum, QSizePolicy::Fixed);
  outer_->invalidate();
}

void PagedRowList::finishBuilding() {
  buildSome(target_ - built_);
  updateMore();
}

QWidget* PagedRowList::openBlock(QWidget* rows) {
  auto* column = static_cast<QVBoxLayout*>(rows->layout());
  if (const int blocks = column->count(); blocks > 0) {
    QWidget* last = column->itemAt(blocks - 1)->widget();
    if (last->layout()->count() < kRowsPerBlock) return last;
  }
  auto* block = new QWidget(rows);
  block->setObjectName(QStringLiteral("PagedRowBlock"));
  auto* blockColumn = new StackedRowsLayout(block);
  blockColumn->setContentsMargins(0, 0, 0, 0);
  blockColumn->setSpacing(column->spacing());
  column->addWidget(block);
  block->show();
  return block;
}

QWidget* PagedRowList::openFirstBlock() {
  auto* column = static_cast<QVBoxLayout*>(content_->layout());
  if (column->count() > 0) return column->itemAt(0)->widget();
  return openBlock(content_);
}

void PagedRowList::buildSome(int rows) {
  const int end = std::min(target_, built_ + std::max(0, rows));
  for (; built_ < end; ++built_) {
    // A refresh replaces the rows it reaches on screen, then adds those past them.
    if (built_ < builtWidgets_.size()) {
      rebuildRow(built_);
      continue;
    }
    building_ = openBlock(content_);
    QWidget* row = rowFor_ ? rowFor_(built_) : nullptr;
    if (row) building_->layout()->addWidget(row);
    builtWidgets_.append(row);
    if (row) chainAfter(this, builtWidgets_, built_, row, more_);
  }
  building_ = nullptr;
  if (built_ < target_) return;
  if (restoreScroll_ >= 0) {
    const int value = restoreScroll_;
    restoreScroll_ = -1;
    widget()->adjustSize();
    verticalScrollBar()->setValue(value);
    // Again once the layout has settled: the range follows the new rows a turn later.
    const int generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, value, generation] {
          if (generation == generation_) verticalScrollBar()->setValue(value);
        },
        Qt::QueuedConnection);
  }
}

void PagedRowList::scheduleBuild() {
  if (built_ >= target_) return updateMore();
  const int generation = generation_;
  QTimer::singleShot(0, this, [this, generation] {
    if (generation != generation_) return;
    buildSome(kRowsPerTurn);
    scheduleBuild();
  });
}

void PagedRowList::updateMore() {
  // Offered once the current page is built, while rows remain.
  more_->setVisible(built_ >= target_ && hasMore());
}

}  // namespace morvia
