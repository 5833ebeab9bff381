#pragma once
// The pulsing placeholder of the home while its data loads: blocks in the shape of the
// header, the two group headings and the two card grids.
#include <QtWidgets/QWidget>

class QAbstractAnimation;

namespace morvia {

// One pulsing block: its opacity runs from 0.25 to 0.65 and back, 850 ms each way,
// until the block is destroyed.
class SkeletonBone : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal kMinOpacity = 0.25;
  static constexpr qreal kMaxOpacity = 0.65;
  static constexpr int kHalfPeriodMs = 850;

  SkeletonBone(QSize size, qreal radius, QWidget* parent = nullptr);
  qreal opacity() const { return opacity_; }
  QAbstractAnimation* animation() const { return animation_; }

  QSize sizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize size_;
  qreal radius_;
  qreal opacity_ = kMinOpacity;
  QAbstractAnimation* animation_ = nullptr;
};

class DashboardSkeleton : public QWidget {
  Q_OBJECT
 public:
  explicit DashboardSkeleton(QWidget* parent = nullptr);
};

}  // namespace morvia
