#pragma once
// The circular progress indicator, and an overlay that covers a widget with it while
// work is in progress (and keeps clicks away from what lies beneath).
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QTimer;

namespace morvia {

class BusyIndicator : public QWidget {
  Q_OBJECT
 public:
  // `diameter` 40 is the regular size; buttons use 18 with a stroke of 2.
  explicit BusyIndicator(int diameter = 40, qreal stroke = 4, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {diameter_, diameter_}; }
  // Paints in this colour instead of the theme's primary.
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int diameter_;
  qreal stroke_;
  std::optional<QColor> color_;
  QTimer* timer_ = nullptr;
  int angle_ = 0;
};

class BusyOverlay : public QWidget {
  Q_OBJECT
 public:
  // Covers `target` (following its size) until hidden or deleted.
  static BusyOverlay* cover(QWidget* target);
  // Removes the overlay of `target`, if any.
  static void uncover(QWidget* target);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit BusyOverlay(QWidget* target);
};

}  // namespace morvia
