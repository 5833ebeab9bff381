#pragma once
// Text fitting shared by views that show names and texts of any length.
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QLabel>

class QBoxLayout;

namespace morvia {

// Adds a word-wrapped label to a column centred as a block at most `maxWidth` wide, at
// the width it wraps at. Added with Qt::AlignHCenter instead, a wrapped label gets its
// narrow size hint and a height for another width, and its lines are cut.
void addCentredText(QBoxLayout* column, QLabel* label, int maxWidth);

// `text` broken into at most `maxLines` lines of `width` at word boundaries (a long word
// is broken where it must), the last line cut with an ellipsis when the text goes on.
QString elideLines(const QString& text, const QFont& font, int width, int maxLines);

// `text` whole when it takes at most `maxLines` lines of `width` (its own line breaks
// counted), else `elideLines`.
QString fitLines(const QString& text, const QFont& font, int width, int maxLines);

// `text` on one line: its line breaks and tabs read as spaces.
QString oneLineText(const QString& text);

// The most characters a line of a label is given: more than any screen shows on one line
// (a character takes a few pixels at least), few enough that measuring and eliding it
// costs nothing noticeable. A name of a megabyte is measured by its head.
inline constexpr int kOneLineMostChars = 1024;

// `oneLineText` of at most kOneLineMostChars characters of `text` (never half of a
// pair), with an ellipsis after them when it went on.
QString oneLineHead(const QString& text);

// What a word-wrapped label of `maxLines` lines shows until its width is known: its
// first lines, as many characters as such lines could hold.
QString firstGuess(const QString& text, int maxLines);

// The property the kit's server labels carry (core/widgets/server_text.h, ElidedLabel).
inline constexpr char kServerLabelProperty[] = "morviaServerLabel";

// A word-wrapped label that shows at most `maxLines` lines of its text, cut with an
// ellipsis at its current width; the whole text stays in its tool tip.
class ElidedLabel : public QLabel {
 public:
  ElidedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);
  // Another whole text, fitted at the current width.
  void setFullText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void fit();
  QString full_;
  int maxLines_;
  int fittedWidth_ = -1;
};

// One line that asks for its whole text and, when given less room, ends in an ellipsis:
// what follows it in a row stays right after the text.
class OneLineLabel : public QLabel {
 public:
  OneLineLabel(QString text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString full_;
  // The width the whole line takes in the current font (-1 until measured): a layout asks
  // for the size hint many times, and measuring a long line each time adds up.
  mutable int fullAdvance_ = -1;
};

}  // namespace morvia
