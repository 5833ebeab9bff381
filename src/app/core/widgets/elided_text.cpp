#include "core/widgets/elided_text.h"

#include "core/widgets/plain_text.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QTextLayout>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QHBoxLayout>

#include <algorithm>

namespace morvia {

void noteLaidOut(QWidget* label, qsizetype chars);

// The kit's one-line labels note on themselves the most characters they measured for
// their text: the work a long text costs them on every layout, which the hostile pass
// holds every page to (read as the "morviaLaidOutChars" property).
void noteLaidOut(QWidget* label, qsizetype chars) {
  if (chars > label->property("morviaLaidOutChars").toLongLong()) label->setProperty("morviaLaidOutChars", chars);
}

namespace {

bool isLineBreak(QChar c) {
  return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The end of what of `whole` can show in `maxLines` lines of `width`: a line holds no
// more characters than it has pixels, twice that leaves room for marks that take none,
// and a line break ends a line (one more line than shown tells that the text goes on).
qsizetype shownEnd(const QString& whole, qsizetype width, int maxLines) {
  const qsizetype bound = std::min(whole.size(), 2 * width * maxLines + 1);
  int breaks = 0;
  for (qsizetype i = 0; i < bound; ++i)
    if (isLineBreak(whole.at(i)) && ++breaks > maxLines) return i + 1;
  return bound;
}

// What of `whole` can show in `maxLines` lines of `width` (see shownEnd). What lies past
// it is never laid out, so a note of many kilobytes, or of a thousand short lines, costs
// what its shown lines cost. Line breaks become the layout's own.
QString layoutPart(const QString& whole, int width, int maxLines) {
  QString text = whole.left(shownEnd(whole, width, maxLines));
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

QString firstGuess(const QString& text, int maxLines) {
  return text.left(shownEnd(text, 100, maxLines));
}

QString oneLineHead(const QString& text) {
  if (text.size() <= kOneLineMostChars) return oneLineText(text);
  qsizetype end = kOneLineMostChars;
  if (text.at(end - 1).isHighSurrogate()) --end;
  return oneLineText(text.left(end)) + QChar(0x2026);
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
      // The rest reaches past the line: what two widths of it hold is enough to elide.
      const qsizetype restBound = 2 * qsizetype(width) + 1;
      QString rest = oneLineText(text.mid(line.textStart(), restBound)).simplified();
      if (text.size() < whole.size() || text.size() - line.textStart() > restBound) rest += QChar(0x2026);
      lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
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
  setProperty(kServerLabelProperty, true);
  setWordWrap(true);
  setToolTip(plainToolTip(text));
  setText(firstGuess(text, maxLines));
}

void ElidedLabel::setFullText(const QString& text) {
  if (text == full_) return;
  full_ = text;
  setToolTip(plainToolTip(text));
  fittedWidth_ = -1;
  if (contentsRect().width() > 0) fit();
  else setText(firstGuess(text, maxLines_));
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

OneLineLabel::OneLineLabel(QString text, QWidget* parent) : QLabel(parent), full_(oneLineHead(text)) {
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setText(full_);
  noteLaidOut(this, full_.size());
}

QSize OneLineLabel::sizeHint() const {
  if (fullAdvance_ < 0) fullAdvance_ = fontMetrics().horizontalAdvance(full_);
  return {fullAdvance_ + 2, QLabel::sizeHint().height()};
}

void OneLineLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fullAdvance_ = -1;
}

QSize OneLineLabel::minimumSizeHint() const { return {24, QLabel::minimumSizeHint().height()}; }

void OneLineLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (fullAdvance_ < 0) fullAdvance_ = fontMetrics().horizontalAdvance(full_);
  setText(fullAdvance_ <= width() ? full_ : fontMetrics().elidedText(full_, Qt::ElideRight, width()));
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
