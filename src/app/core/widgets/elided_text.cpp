#include "core/widgets/elided_text.h"

#include "core/widgets/plain_text.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTextLayout>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>

namespace morvia {

namespace {

bool isLineBreak(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// What of `whole` can show in `maxLines` lines of `width`: a line holds no more
// characters than it has pixels, twice that leaves room for marks that take none, and a
// line break ends a line. What lies past it is never laid out, so a note of many
// kilobytes costs what its lines cost. Line breaks become the layout's own.
QString layoutPart(const QString& whole, int width, int maxLines) {
  const qsizetype bound = 2 * static_cast<qsizetype>(width) * maxLines + 1;
  QString text = whole.size() > bound ? whole.left(bound) : whole;
  for (QChar& c : text)
    if (isLineBreak(c)) c = QChar::LineSeparator;
  return text;
}

// Starts laying out lines that break at words, or anywhere in a word longer than a line.
void beginWrappedLayout(QTextLayout& layout) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
}

}  // namespace

QString oneLineText(const QString& text) {
  QString out = text;
  for (QChar& c : out)
    if (isLineBreak(c) || c == QLatin1Char('\t')) c = QLatin1Char(' ');
  return out;
}

QString fitLines(const QString& whole, const QFont& font, int width, int maxLines) {
  if (width <= 0 || maxLines <= 0) return QString();
  const QString text = layoutPart(whole, width, maxLines);
  QTextLayout layout(text, font);
  beginWrappedLayout(layout);
  int lines = 0;
  qsizetype end = 0;
  for (QTextLine line = layout.createLine(); line.isValid() && lines <= maxLines; line = layout.createLine()) {
    line.setLineWidth(width);
    ++lines;
    end = line.textStart() + line.textLength();
  }
  layout.endLayout();
  if (lines <= maxLines && end >= whole.size()) return whole;
  return elideLines(whole, font, width, maxLines);
}

QString elideLines(const QString& whole, const QFont& font, int width, int maxLines) {
  if (width <= 0 || maxLines <= 0) return QString();
  const QString text = layoutPart(whole, width, maxLines);
  QTextLayout layout(text, font);
  beginWrappedLayout(layout);
  QStringList lines;
  for (int i = 0; i < maxLines; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (i == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
      lines << QFontMetrics(font).elidedText(oneLineText(text.mid(line.textStart())).simplified(),
                                             Qt::ElideRight, width);
      break;
    }
    lines << oneLineText(text.mid(line.textStart(), line.textLength())).trimmed();
  }
  layout.endLayout();
  return lines.join(QLatin1Char('\n'));
}

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(parent), full_(text), maxLines_(maxLines) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setToolTip(plainToolTip(text));
  setText(text.left(maxLines * 200));  // a first guess until the width is known
}

void ElidedLabel::setFullText(const QString& text) {
  if (text == full_) return;
  full_ = text;
  setToolTip(plainToolTip(text));
  fittedWidth_ = -1;
  if (contentsRect().width() > 0) fit();
  else setText(text.left(maxLines_ * 200));
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (event->size().width() != fittedWidth_) fit();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    fittedWidth_ = -1;
    fit();
  }
}

void ElidedLabel::fit() {
  const int w = contentsRect().width();
  if (w <= 0) return;
  fittedWidth_ = width();
  setText(elideLines(full_, font(), w, maxLines_));
}

OneLineLabel::OneLineLabel(QString text, QWidget* parent) : QLabel(parent), full_(oneLineText(text)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setText(full_);
}

QSize OneLineLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(full_) + 2, QLabel::sizeHint().height()}; }

QSize OneLineLabel::minimumSizeHint() const { return {24, QLabel::minimumSizeHint().height()}; }

void OneLineLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
}

void addCentredText(QBoxLayout* column, QLabel* label, int maxWidth) {
  label->setWordWrap(true);
  label->setMaximumWidth(maxWidth);
  label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(label, 100);
  row->addStretch(1);
  column->addLayout(row);
}

}  // namespace morvia
