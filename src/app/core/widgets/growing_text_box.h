#pragma once
// The box of several lines of text in a form (a description, a note): it is as tall as
// its text, from `minLines` up to `maxLines`, and shows a scroll bar of its own only
// past that. A form in a dialog or a page already scrolls; a box held at two lines
// scrolled its text again inside it, two scroll bars side by side.
#include <QtWidgets/QPlainTextEdit>

namespace morvia {

class GrowingTextBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kMinLines = 2;
  static constexpr int kMaxLines = 8;

  explicit GrowingTextBox(QWidget* parent = nullptr);
  GrowingTextBox(const QString& text, QWidget* parent = nullptr);

  void setLines(int minLines, int maxLines);
  int minLines() const { return minLines_; }
  int maxLines() const { return maxLines_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The height the box asks for: its lines of text at its width, within its bounds, with
  // its padding and border.
  int wantedHeight() const;
  // Asks the layout again when the text or the width changed the height it wants.
  void follow();

  int minLines_ = kMinLines;
  int maxLines_ = kMaxLines;
  int asked_ = -1;
};

}  // namespace morvia
