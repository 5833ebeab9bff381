#include "core/widgets/server_text.h"

#include "core/widgets/elided_text.h"
#include "core/widgets/plain_text.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace morvia {

QString serverText(const QString& text, int limit) { return cappedPlainText(text, limit); }


// Defined with the kit's other text fitting (elided_text.cpp).
void noteLaidOut(QWidget* label, qsizetype chars);

namespace {

// The lines a server text may take in a word-wrapped label: a name two, a note six.
constexpr int kServerNameLines = 2;
constexpr int kServerNoteLines = 6;
const QString kServerTextFitName = QStringLiteral("ServerTextFit");

// Keeps a label's server text to its lines: word-wrapped, at most `maxLines` lines of its
// width with an ellipsis; otherwise one line. Refitted as the label's width or font
// changes; a text the owner sets later with setText becomes the text fitted.
class ServerTextFit final : public QObject {
 public:
  explicit ServerTextFit(QLabel* label) : QObject(label), label_(label) {
    setObjectName(kServerTextFitName);
    label->installEventFilter(this);
  }

  void show(const QString& whole, int maxLines) {
    whole_ = whole;
    maxLines_ = maxLines;
    fittedWidth_ = -1;
    fit();
    // A new text is first shown whole for the layout to see; a label the layout leaves
    // at the width it had (a row drawn again with its name) hears of no resize, and its
    // text ran whole under what stands beside it. It is fitted once the layout has run.
    QMetaObject::invokeMethod(this, [this] { fit(true); }, Qt::QueuedConnection);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
        if (label_->width() != fittedWidth_) fit(true);
        break;
      case QEvent::FontChange:
      case QEvent::StyleChange:
        fittedWidth_ = -1;
        fit();
        break;
      default: break;
    }
    return false;
  }

 private:
  // `laidOut`: the label has the width the layout gave its current text.
  void fit(bool laidOut = false) {
    if (label_->text() != shown_) whole_ = label_->text();  // set by its owner since
    QString shown;
    const int width = label_->contentsRect().width();
    if (!label_->wordWrap()) {
      shown = oneLine(width, laidOut);
    } else if (ownsMinimum_) {
      // Turned to wrap after its text was fitted to one line: the one line's least width
      // goes, or the label stood wider than its box and its lines were cut at the edge.
      ownsMinimum_ = false;
      label_->setMinimumWidth(0);
      shown = firstGuess(whole_, maxLines_);
    } else if (width <= 0) {
      shown = firstGuess(whole_, maxLines_);
    } else {
      fittedWidth_ = label_->width();
      shown = fitLines(whole_, label_->font(), width, maxLines_);
    }
    shown_ = shown;
    if (label_->text() != shown) label_->setText(shown);
    // The whole text as the tool tip while it is cut; a tip of the owner's stays.
    if (shown != whole_) {
      label_->setToolTip(plainToolTip(whole_));
      tipIsOurs_ = true;
    } else if (tipIsOurs_) {
      label_->setToolTip(QString());
      tipIsOurs_ = false;
    }
  }

  // One line asks for no more room than a long name: a longer text would make the row,
  // and with it the window, as wide as the whole text. Such a text is cut with an
  // ellipsis to the width the layout gives it (a new text is first shown whole, so that
  // the layout sees what it asks for); a short one is never cut.
  QString oneLine(int width, bool laidOut) {
    const QString line = oneLineHead(whole_);
    noteLaidOut(label_, line.size());
    const QFontMetrics metrics(label_->font());
    const int natural = metrics.horizontalAdvance(line);
    const int least = std::min(natural, metrics.averageCharWidth() * kOneLineLeastChars);
    if (ownsMinimum_ || label_->minimumWidth() == 0) {
      ownsMinimum_ = natural > least;
      const QMargins m = label_->contentsMargins();
      const int chrome = m.left() + m.right() + 2 * label_->margin() + 2 * label_->frameWidth() + 2;
      label_->setMinimumWidth(ownsMinimum_ ? least + chrome : 0);
    }
    if (!ownsMinimum_ || !laidOut || width <= 0 || natural <= width) return line;
    fittedWidth_ = label_->width();
    return metrics.elidedText(line, Qt::ElideRight, width);
  }

  static constexpr int kOneLineLeastChars = 32;

  QLabel* label_;
  QString whole_;
  QString shown_;
  bool tipIsOurs_ = false;
  int maxLines_ = kServerNameLines;
  int fittedWidth_ = -1;
  bool ownsMinimum_ = false;
};

}  // namespace

void setServerText(QLabel* label, const QString& text, int limit) {
  label->setTextFormat(Qt::PlainText);
  label->setProperty(kServerLabelProperty, true);
  auto* fit = static_cast<ServerTextFit*>(
      label->findChild<QObject*>(kServerTextFitName, Qt::FindDirectChildrenOnly));
  if (!fit) fit = new ServerTextFit(label);
  // A name is one paragraph even where it wraps: its own line breaks would spend the
  // label's two lines on its first words. A note keeps its lines.
  const bool note = limit > kServerNameLimit;
  fit->show(note ? serverText(text, limit) : oneLineText(serverText(text, limit)),
            note ? kServerNoteLines : kServerNameLines);
}

void fitServerChoices(QComboBox* box, int leastChars) {
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(leastChars);
}

QString serverChoice(const QString& text) { return oneLineHead(serverText(text)); }

QLabel* serverLabel(const QString& text, QWidget* parent, int limit) {
  auto* label = new QLabel(parent);
  setServerText(label, text, limit);
  return label;
}

namespace {

// A one-line label whose cut text keeps the whole in its tool tip.
class ServerLineLabel : public OneLineLabel {
 public:
  ServerLineLabel(const QString& text, QWidget* parent) : OneLineLabel(text, parent), full_(text) {
    setTextFormat(Qt::PlainText);
    setProperty(kServerLabelProperty, true);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    OneLineLabel::resizeEvent(event);
    setToolTip(text() == full_ ? QString() : plainToolTip(full_));
  }

 private:
  QString full_;
};

}  // namespace

QLabel* serverLine(const QString& text, QWidget* parent, int limit) {
  return new ServerLineLabel(serverText(text, limit), parent);
}

bool isServerLabel(const QLabel* label) { return label->property(kServerLabelProperty).toBool(); }

}  // namespace morvia
