#pragma once
// The scroll area of a form shown in a dialog or a sheet: it asks for the whole height of
// its rows (a plain QScrollArea asks for at most 24 lines, so a dialog with room in the
// window still cut its last rows and buttons), shows the colour of what holds it (not the
// window's, a darker box in a dark dialog), and a window made smaller keeps the field
// being typed in within sight. Its wish follows the rows: rows that grow after it was
// first asked (polished, a row shown, a line wrapped) make what holds it ask again.
#include <QtWidgets/QScrollArea>

namespace morvia {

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
