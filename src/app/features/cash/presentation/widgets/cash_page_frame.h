#pragma once
// The frame of the cash screens: a bar with an optional way back and the title, then a
// scrolling column of limited width, centred.
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace morvia {

class CashPageFrame : public QWidget {
  Q_OBJECT
 public:
  CashPageFrame(const QString& title, int maxWidth, std::function<void()> onBack, QWidget* parent = nullptr);
  // Fills the cash page `page` with its frame, edge to edge; ← runs `leave` (none: does
  // nothing).
  static CashPageFrame* fill(QWidget* page, const QString& title, int maxWidth, std::function<void()> leave);

  void setTitle(const QString& title);
  void setBackVisible(bool visible);
  QLabel* titleLabel() const { return title_; }
  QToolButton* backButton() const { return back_; }
  // Where the screen puts its content.
  QVBoxLayout* column() const { return column_; }
  QWidget* body() const { return body_; }

 private:
  QLabel* title_ = nullptr;
  QToolButton* back_ = nullptr;
  QWidget* body_ = nullptr;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace morvia
