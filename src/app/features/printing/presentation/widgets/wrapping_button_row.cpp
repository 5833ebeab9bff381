/*
 * Places buttons in right-aligned lines, starting a new line when the next one no longer fits.
 * Measuring and placing share arrange(), so the height promised for a width is the height the
 * buttons then take. Hidden items are skipped throughout and leave no gap.
 */
#include "features/printing/presentation/widgets/wrapping_button_row.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace morvia {

WrappingButtonRow::WrappingButtonRow(int spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {}

// Deletes the layout items, not the buttons, which belong to their parent widget. takeAt() gives
// null once the list is empty, which ends the loop.
WrappingButtonRow::~WrappingButtonRow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrappingButtonRow::addItem(QLayoutItem* item) { items_.append(item); }
int WrappingButtonRow::count() const { return static_cast<int>(items_.size()); }
// value() gives null for an index out of range, which Qt relies on to detect the end.
QLayoutItem* WrappingButtonRow::itemAt(int index) const { return items_.value(index); }
QLayoutItem* WrappingButtonRow::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}
Qt::Orientations WrappingButtonRow::expandingDirections() const { return {}; }
bool WrappingButtonRow::hasHeightForWidth() const { return true; }
// The height of 0 is harmless, as arrange() reads only the width and the top edge.
int WrappingButtonRow::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void WrappingButtonRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

// The size with all buttons on one line: widths 90, 80 and 60 with spacing 8 ask for 246 plus
// margins.
QSize WrappingButtonRow::sizeHint() const {
  int width = 0, height = 0;
  for (const auto* item : items_) {
    if (item->isEmpty()) continue;
    width += (width > 0 ? spacing_ : 0) + item->sizeHint().width();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

QSize WrappingButtonRow::minimumSize() const {
  QSize size(0, 0);
  for (const auto* item : items_)
    if (!item->isEmpty()) size = size.expandedTo(item->sizeHint());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int WrappingButtonRow::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  QList<QList<QLayoutItem*>> lines;
  int lineWidth = 0;
  for (auto* item : items_) {
    if (item->isEmpty()) continue;
    const int w = item->sizeHint().width();
    // With 200 available, 90 and 80 share a line (178), but 60 more would need 246 and wraps. The
    // first button gets a line even when it is too wide.
    if (lines.isEmpty() || lineWidth + spacing_ + w > area.width()) {
      lines.append(QList<QLayoutItem*>());
      lineWidth = w;
    } else {
      lineWidth += spacing_ + w;
    }
    lines.last().append(item);
  }
  int y = area.top();
  for (const auto& line : lines) {
    // Starts one spacing below zero because the loop adds a spacing before each button, including
    // the first.
    int width = -spacing_, height = 0;
    for (const auto* item : line) {
      width += spacing_ + item->sizeHint().width();
      height = std::max(height, item->sizeHint().height());
    }
    // The leftover space goes to the left: 22 for a line of 178 in 200. It is never negative, so
    // an overlong line starts at the left edge.
    int x = area.left() + std::max(0, area.width() - width);
    for (auto* item : line) {
      const QSize hint = item->sizeHint();
      if (apply) item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
      x += hint.width() + spacing_;
    }
    y += height + spacing_;
  }
  // Takes off the spacing added after the last line: two lines of 30 with spacing 8 use 68, not
  // 76.
  const int used = lines.isEmpty() ? 0 : y - spacing_ - area.top();
  const QMargins m = contentsMargins();
  return used + m.top() + m.bottom();
}

}  // namespace morvia
