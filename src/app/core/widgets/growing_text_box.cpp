#include "core/widgets/growing_text_box.h"

#include <QtCore/QEvent>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <cmath>

namespace morvia {

GrowingTextBox::GrowingTextBox(QWidget* parent) : GrowingTextBox(QString(), parent) {}

GrowingTextBox::GrowingTextBox(const QString& text, QWidget* parent) : QPlainTextEdit(text, parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setTabChangesFocus(true);
  connect(document(), &QTextDocument::contentsChanged, this, &GrowingTextBox::follow);
}

void GrowingTextBox::setLines(int minLines, int maxLines) {
  minLines_ = std::max(1, minLines);
  maxLines_ = std::max(minLines_, maxLines);
  follow();
}

int GrowingTextBox::wantedHeight() const {
  ensurePolished();
  const double margin = document()->documentMargin();
  const int line = static_cast<int>(std::ceil(QFontMetricsF(font()).lineSpacing()));
  // The text's blocks laid out at the box's width, as the box measures them to decide
  // whether it needs its scroll bar (each block's whole pixels, the document's margin
  // and one more pixel below the last).
  int text = 0;
  int lines = 0;
  QAbstractTextDocumentLayout* layout = document()->documentLayout();
  for (QTextBlock block = document()->begin(); block.isValid() && lines <= maxLines_; block = block.next()) {
    if (!block.isVisible()) continue;
    text += static_cast<int>(layout->blockBoundingRect(block).height());
    lines += std::max(1, block.layout()->lineCount());
  }
  const int edges = static_cast<int>(std::ceil(margin)) + 1;
  const int least = minLines_ * line + static_cast<int>(std::ceil(2 * margin)) + 1;
  const int most = maxLines_ * line + static_cast<int>(std::ceil(2 * margin)) + 1;
  const int wanted = lines > maxLines_ ? most : std::max(text + edges, least);
  const QMargins frame = contentsMargins();
  const QMargins view = viewportMargins();
  return wanted + frame.top() + frame.bottom() + view.top() + view.bottom();
}

QSize GrowingTextBox::sizeHint() const { return {QPlainTextEdit::sizeHint().width(), wantedHeight()}; }

QSize GrowingTextBox::minimumSizeHint() const { return {QPlainTextEdit::minimumSizeHint().width(), wantedHeight()}; }

void GrowingTextBox::follow() {
  const int wanted = wantedHeight();
  if (wanted == asked_) return;
  asked_ = wanted;
  updateGeometry();
}

void GrowingTextBox::resizeEvent(QResizeEvent* event) {
  // The box lays its text out again at the new width first: wrapped lines change with it.
  QPlainTextEdit::resizeEvent(event);
  follow();
}

void GrowingTextBox::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    asked_ = -1;
    follow();
  }
}

}  // namespace morvia
