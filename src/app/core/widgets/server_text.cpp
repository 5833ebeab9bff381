#include "core/widgets/server_text.h"

#include "core/widgets/elided_text.h"
#include "core/widgets/plain_text.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>

namespace morvia {

QString serverText(const QString& text, int limit) { return cappedPlainText(text, limit); }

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
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
        if (label_->width() != fittedWidth_) fit();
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
  void fit() {
    if (label_->text() != shown_) whole_ = label_->text();  // set by its owner since
    QString shown;
    const int width = label_->contentsRect().width();
    if (!label_->wordWrap()) {
      shown = oneLineText(whole_);
    } else if (width <= 0) {
      shown = whole_.left(qsizetype(maxLines_) * 200);  // a first guess until the width is known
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

  QLabel* label_;
  QString whole_;
  QString shown_;
  bool tipIsOurs_ = false;
  int maxLines_ = kServerNameLines;
  int fittedWidth_ = -1;
};

}  // namespace

void setServerText(QLabel* label, const QString& text, int limit) {
  label->setTextFormat(Qt::PlainText);
  auto* fit = static_cast<ServerTextFit*>(
      label->findChild<QObject*>(kServerTextFitName, Qt::FindDirectChildrenOnly));
  if (!fit) fit = new ServerTextFit(label);
  fit->show(serverText(text, limit), limit > kServerNameLimit ? kServerNoteLines : kServerNameLines);
}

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

}  // namespace morvia
