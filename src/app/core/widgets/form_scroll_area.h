#pragma once
// The scroll area of a form shown in a dialog or a sheet: it asks for the whole height of
// its rows (a plain QScrollArea asks for at most 24 lines, so a dialog with room in the
// window still cut its last rows and buttons), shows the colour of what holds it (not the
// window's, a darker box in a dark dialog), and a window made smaller keeps the field
// being typed in within sight. Its wish follows the rows: rows that grow after it was
// first asked (polished, a row shown, a line wrapped) make what holds it ask again.
#include <QtWidgets/QScrollArea>

namespace morvia {

// Scrolls every scroll area that holds `target` (the innermost first) so that it shows
// with `margin` px above and below it (its top, where the view is too short), now and
// again each time the target or one of those areas is placed anew, until the user's next
// key, click or wheel in its window or the target goes. A part just shown is asked for
// while it and what holds it are still growing (its rows laid out a turn later, a dialog
// that takes its final height after that): scrolled to once, it ended under the view's
// edge. A new request in the window replaces the one before.
void keepInView(QWidget* target, int margin = 0);

class FormScrollArea : public QScrollArea {
 public:
  explicit FormScrollArea(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace morvia
