#pragma once
// The shared search field: a search icon before the text and, while there is text, a
// clear button after it. Typing emits `changed` with the whole text; the clear button
// empties the field, emits `changed` with an empty text and then `cleared`.
#include <QtWidgets/QLineEdit>

class QLabel;
class QToolButton;

namespace morvia {

class SearchTextField : public QLineEdit {
  Q_OBJECT
 public:
  explicit SearchTextField(const QString& hint = QString(), bool autofocus = false, QWidget* parent = nullptr);

  QToolButton* clearButton() const { return clear_; }
  // What the clear button does.
  void clearSearch();

 Q_SIGNALS:
  void changed(const QString& text);
  void cleared();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void paintIcons();
  void placeIcons();

  QLabel* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  bool autofocus_ = false;
  bool focusedOnce_ = false;
};

}  // namespace morvia
