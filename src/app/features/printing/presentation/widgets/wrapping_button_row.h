#pragma once
// A row of buttons aligned to the right that wraps: the buttons stay on one line while
// they fit and move, in order, onto further right-aligned lines when the space is
// narrower than the row, so none is ever clipped.
#include <QtCore/QList>
#include <QtWidgets/QLayout>

namespace morvia {

class WrappingButtonRow final : public QLayout {
 public:
  explicit WrappingButtonRow(int spacing, QWidget* parent = nullptr);
  ~WrappingButtonRow() override;

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override;
  // As narrow as the widest button: the others move to lines of their own.
  QSize minimumSize() const override;

 private:
  // Lays the visible items out in `rect` when `apply`; returns the height used.
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> items_;
  int spacing_;
};

}  // namespace morvia
