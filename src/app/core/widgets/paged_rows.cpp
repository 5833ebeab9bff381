#include "core/widgets/paged_rows.h"

#include "core/widgets/layout_clear.h"

#include <QtCore/QTimer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace morvia {

PagedRowList::PagedRowList(QWidget* parent, int pageSize) : QScrollArea(parent), pageSize_(std::max(1, pageSize)) {
  setObjectName(QStringLiteral("PagedRowList"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget;
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  content_ = new QWidget(content);
  column_ = new QVBoxLayout(content_);
  column_->setContentsMargins(16, 4, 16, 16);
  column_->setSpacing(8);
  outer->addWidget(content_);
  more_ = new QPushButton(QStringLiteral("Cargar más"), content);
  more_->setObjectName(QStringLiteral("LoadMoreButton"));
  more_->setProperty("variant", QStringLiteral("outlined"));
  more_->hide();
  connect(more_, &QPushButton::clicked, this, &PagedRowList::loadMore);
  outer->addWidget(more_, 0, Qt::AlignHCenter);
  outer->addSpacing(16);
  outer->addStretch();
  setWidget(content);
}

void PagedRowList::setRows(int count, RowFor rowFor, bool keepPlace) {
  setRows(count, std::move(rowFor), keepPlace ? place() : Place{});
}

PagedRowList::Place PagedRowList::place() const { return {target_, verticalScrollBar()->value()}; }

void PagedRowList::setRows(int count, RowFor rowFor, Place place) {
  const bool keepPlace = place.rows > 0 || place.scroll > 0;
  restoreScroll_ = keepPlace ? place.scroll : -1;
  ++generation_;
  clearLayout(column_);
  count_ = std::max(0, count);
  rowFor_ = std::move(rowFor);
  built_ = 0;
  // Whole pages, so "Cargar más" keeps adding pages of the same size.
  const int pages = std::max(1, (place.rows + pageSize_ - 1) / pageSize_);
  target_ = std::min(count_, pages * pageSize_);
  if (!keepPlace) verticalScrollBar()->setValue(0);
  // The first rows at once, so the screen is never blank for a turn; with a place to
  // keep, every row above it too, or the position would point into rows not built yet.
  buildSome(keepPlace ? target_ : kRowsPerTurn);
  updateMore();
  scheduleBuild();
}

void PagedRowList::loadMore() {
  if (!hasMore()) return;
  target_ = std::min(count_, target_ + pageSize_);
  updateMore();
  buildSome(kRowsPerTurn);
  scheduleBuild();
}

void PagedRowList::finishBuilding() {
  buildSome(target_ - built_);
  updateMore();
}

void PagedRowList::buildSome(int rows) {
  const int end = std::min(target_, built_ + std::max(0, rows));
  for (; built_ < end; ++built_) {
    if (QWidget* row = rowFor_ ? rowFor_(built_) : nullptr) column_->addWidget(row);
  }
  if (built_ >= target_ && restoreScroll_ >= 0) {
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
