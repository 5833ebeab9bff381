/*
 * Draws a placeholder page out of pulsing blocks. Each block runs its own endless animation, which
 * changes its opacity and repaints it. The page arranges fixed-size blocks as a header and
 * headings, and hands stretching blocks to the same grid class that lays out module cards, so
 * columns and gaps follow that grid's rules.
 */
#include "features/home/presentation/widgets/dashboard_skeleton.h"

#include "core/theme/app_theme.h"
#include "features/home/presentation/widgets/module_card.h"

#include <QtCore/QSequentialAnimationGroup>
#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

// A width of 0 means stretch: QSize(56, 56) is fixed both ways, while QSize(0, h) fixes only the
// height and takes the width it is given.
SkeletonBone::SkeletonBone(QSize size, qreal radius, QWidget* parent) : QWidget(parent), size_(size), radius_(radius) {
  setObjectName(QStringLiteral("SkeletonBone"));
  setSizePolicy(size.width() > 0 ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(size.height());
  if (size.width() > 0) setFixedWidth(size.width());

  auto* group = new QSequentialAnimationGroup(this);
  // The second half starts at the value where the first ends, and ends where the first starts, so
  // neither the turn nor the loop jumps. One cycle lasts 2 × 850 = 1700 ms.
  for (const auto& [from, to] : {std::pair{kMinOpacity, kMaxOpacity}, std::pair{kMaxOpacity, kMinOpacity}}) {
    auto* half = new QVariantAnimation(group);
    half->setStartValue(from);
    half->setEndValue(to);
    half->setDuration(kHalfPeriodMs);
    half->setEasingCurve(QEasingCurve::InOutCubic);
    connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      opacity_ = v.toReal();
      update();
    });
    group->addAnimation(half);
  }
  // A loop count of -1 repeats without end. The group is a child of the block and is destroyed
  // with it.
  group->setLoopCount(-1);
  group->start();
  animation_ = group;
}

void SkeletonBone::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(opacity_);
  p.setPen(Qt::NoPen);
  p.setBrush(AppTheme::of(this).colors.outline);
  p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

DashboardSkeleton::DashboardSkeleton(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DashboardSkeleton"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(16);
  header->addWidget(new SkeletonBone(QSize(56, 56), AppRadius::lg, this));
  auto* lines = new QVBoxLayout;
  lines->setSpacing(8);
  lines->addWidget(new SkeletonBone(QSize(260, 22), AppRadius::sm, this));
  lines->addWidget(new SkeletonBone(QSize(180, 14), AppRadius::sm, this));
  lines->addWidget(new SkeletonBone(QSize(220, 12), AppRadius::sm, this));
  header->addLayout(lines);
  header->addStretch(1);
  column->addLayout(header);

  const auto group = [this, column](int cards) {
    column->addSpacing(20);
    column->addWidget(new SkeletonBone(QSize(110, 12), AppRadius::sm, this));
    QList<QWidget*> cells;
    // Created without a parent because ModuleGrid adopts its cells. They use the card height and
    // corner radius, so the blocks match the cards' outline.
    for (int i = 0; i < cards; ++i) cells.append(new SkeletonBone(QSize(0, ModuleCard::kHeight), AppRadius::pill));
    column->addWidget(new ModuleGrid(cells, ModuleCard::kHeight, this));
  };
  group(4);
  group(2);
  column->addStretch(1);
}

}  // namespace morvia
