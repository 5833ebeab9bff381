#include "core/widgets/overlays.h"

#include "core/theme/app_theme.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLayout>

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {
// A drag this far (in window heights) below the smallest height closes the sheet.
constexpr double kDismissOverDrag = 0.1;
}  // namespace

AppDialog::AppDialog(QWidget* context, QWidget* content, int maxWidth) : ModalOverlay(context), maxWidth_(maxWidth) {
  panel()->setObjectName(QStringLiteral("AppDialogFrame"));
  auto* shadow = new QGraphicsDropShadowEffect(panel());
  shadow->setColor(AppTheme::of(context).shadowColor());
  shadow->setOffset(0, 4);
  shadow->setBlurRadius(16);
  panel()->setGraphicsEffect(shadow);
  setCornerRadius(24, true);  // as the frame's style draws them
  setContent(content);
}

QRect AppDialog::panelGeometry(const QRect& area) const {
  const int width = std::max(0, std::min(maxWidth_, area.width() - 80));
  int height = content() ? content()->sizeHint().height() : 0;
  if (content() && content()->hasHeightForWidth()) height = content()->heightForWidth(width);
  // A content is never squeezed under its own minimum (a page that scrolls inside itself
  // at a set height would scroll once more inside the panel: two scroll bars), nor grown
  // past its maximum, so neither is its panel; the panel's own margins come on top.
  if (content()) {
    const int least = content()->minimumHeight() > 0 ? content()->minimumHeight() : content()->minimumSizeHint().height();
    height = std::clamp(height, std::min(least, content()->maximumHeight()), content()->maximumHeight());
  }
  if (const QLayout* layout = panel()->layout()) {
    const QMargins m = layout->contentsMargins();
    height += m.top() + m.bottom();
  }
  height = std::clamp(height, 0, std::max(0, area.height() - 48));
  return QRect(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height);
}

SheetDragHandle::SheetDragHandle(QWidget* parent) : QWidget(parent) {
  setCursor(Qt::SizeVerCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(22);
  setAccessibleName(QStringLiteral("Arrastrar"));
}

void SheetDragHandle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor c = AppTheme::of(this).colors.onSurfaceVariant;
  c.setAlphaF(0.4f);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF((width() - 32) / 2.0, 9, 32, 4), 2, 2);
}

void SheetDragHandle::mousePressEvent(QMouseEvent* event) { lastY_ = event->globalPosition().y(); }

void SheetDragHandle::mouseMoveEvent(QMouseEvent* event) {
  if (!lastY_) return;
  const qreal y = event->globalPosition().y();
  Q_EMIT dragged(y - *lastY_);
  lastY_ = y;
}

void SheetDragHandle::mouseReleaseEvent(QMouseEvent*) {
  lastY_.reset();
  Q_EMIT released();
}

BottomSheet::BottomSheet(QWidget* context, QWidget* content, std::optional<SheetExtent> extent)
    : ModalOverlay(context), extent_(extent) {
  panel()->setObjectName(QStringLiteral("AppBottomSheetFrame"));
  setCornerRadius(24, false);  // as the frame's style draws them: the top ones only
  if (extent_) {
    fraction_ = std::clamp(extent_->initial, extent_->min, extent_->max);
    dragFraction_ = fraction_;
    handle_ = new SheetDragHandle(panel());
    panel()->layout()->addWidget(handle_);
    connect(handle_, &SheetDragHandle::dragged, this, [this](qreal dy) {
      if (height() <= 0) return;
      dragFraction_ -= dy / height();
      fraction_ = std::clamp(dragFraction_, extent_->min, extent_->max);
      relayout();
    });
    connect(handle_, &SheetDragHandle::released, this, [this] {
      const bool close = dragFraction_ < extent_->min - kDismissOverDrag && isDismissible();
      dragFraction_ = fraction_;
      if (close) dismiss();
    });
  }
  setContent(content);
}

void BottomSheet::setFraction(double fraction) {
  if (!extent_) return;
  fraction_ = std::clamp(fraction, extent_->min, extent_->max);
  dragFraction_ = fraction_;
  relayout();
}

QRect BottomSheet::panelGeometry(const QRect& area) const {
  const int width = std::min(kMaxWidth, area.width());
  int height = 0;
  if (extent_) {
    height = static_cast<int>(std::lround(area.height() * fraction_));
  } else {
    height = panel()->sizeHint().height();
    if (panel()->hasHeightForWidth()) height = panel()->heightForWidth(width);
    height = std::min(height, static_cast<int>(area.height() * 0.95));
  }
  return QRect(area.x() + (area.width() - width) / 2, area.bottom() + 1 - height, width, height);
}

SideDrawer::SideDrawer(QWidget* context, QWidget* content, int width) : ModalOverlay(context), width_(width) {
  panel()->setObjectName(QStringLiteral("AppSideDrawerFrame"));
  setContent(content);
}

QRect SideDrawer::panelGeometry(const QRect& area) const {
  const int width = std::min(width_, static_cast<int>(area.width() * 0.85));
  return QRect(area.right() + 1 - width, area.y(), width, area.height());
}

}  // namespace morvia
