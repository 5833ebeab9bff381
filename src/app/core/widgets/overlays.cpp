#include "core/widgets/overlays.h"

#include "core/theme/app_theme.h"
#include "core/widgets/drop_shadow.h"
#include "core/widgets/overlay_sizing.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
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
  setCornerRadius(AppRadius::xl, true);  // as the frame's style draws them
  new DropShadow(panel(), AppRadius::xl,
                 [](const AppTheme& theme) { return BoxShadow{theme.shadowColor(), QPointF(0, 4), 16, 0}; });
  setContent(content);
}

QRect AppDialog::panelGeometry(const QRect& area) const {
  const int width = std::max(0, std::min(maxWidth_, area.width() - 80));
  // As tall as the content asks (a form with its own scroll: as tall as its rows), the
  // panel's own margins on top, within the window.
  int height = overlayContentHeight(*this, width);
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
  const QMargins around = panel()->layout()->contentsMargins();
  // What the content needs not to scroll in the sheet, with the handle and the margins.
  const auto needs = [&](bool squeezed) {
    int held = 0;
    if (QWidget* c = content()) {
      held = squeezed ? (c->minimumHeight() > 0 ? c->minimumHeight() : c->minimumSizeHint().height())
                      : overlayContentHeight(*this, width - around.left() - around.right());
      held = std::max(held, overlayHeldHeight(*this));
    }
    return held + overlayPanelExtras(*this) + around.top() + around.bottom();
  };
  int height = 0;
  if (extent_) {
    // Dragged or not, a sheet is never shorter than its content can be squeezed to (a
    // form's rows do not squeeze): it grows to the window, up to its greatest height,
    // rather than hide its last rows and its button in its scroll.
    height = static_cast<int>(std::lround(area.height() * fraction_));
    height = std::max(height, std::min(needs(true), static_cast<int>(std::lround(area.height() * extent_->max))));
  } else {
    height = std::min(needs(false), static_cast<int>(area.height() * 0.95));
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
