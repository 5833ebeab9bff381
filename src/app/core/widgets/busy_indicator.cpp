/*
 * Paints a turning arc, and lays a translucent veil with that arc over another widget. A timer
 * advances one angle, from which paintEvent derives both the position and the length of the arc;
 * it runs from show to hide, so a hidden indicator costs no repaints. The overlay is a direct
 * child of its target, which is how cover and uncover find it again, and it follows the target's
 * size through an event filter.
 */
#include "core/widgets/busy_indicator.h"

#include "core/theme/app_theme.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <numbers>

namespace morvia {

BusyIndicator::BusyIndicator(int diameter, qreal stroke, QWidget* parent)
    : QWidget(parent), diameter_(diameter), stroke_(stroke) {
  setFixedSize(diameter, diameter);
  setAccessibleName(QStringLiteral("Cargando"));
  timer_ = new QTimer(this);
  timer_->setInterval(16);
  connect(timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 6) % 360;
    update();
  });
}

void BusyIndicator::setColor(const QColor& color) {
  color_ = color;
  update();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPen pen(color_.value_or(AppTheme::of(this).colors.primary), stroke_);
  pen.setCapStyle(Qt::RoundCap);
  p.setPen(pen);
  // Half the pen lies outside the path, so the box shrinks by that half plus a pixel for
  // antialiasing: a stroke of 4 gives 3.
  const qreal inset = stroke_ / 2 + 1;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // The arc breathes between a quarter and three quarters of the circle while it turns.
  const int sweep = 90 + static_cast<int>(180 * (0.5 - 0.5 * std::cos(angle_ * std::numbers::pi / 180)));
  // drawArc counts in sixteenths of a degree, and a falling start angle turns clockwise. At angle_
  // 180 the sweep is 270; a full cycle turns the start twice, so the wrap to 0 does not jump.
  p.drawArc(box, -angle_ * 2 * 16, sweep * 16);
}

void BusyIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_->start();
}

void BusyIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

BusyOverlay::BusyOverlay(QWidget* target) : QWidget(target) {
  setObjectName(QStringLiteral("AppBusyOverlay"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new BusyIndicator(40, 4, this), 0, Qt::AlignCenter);
  setGeometry(target->rect());
  target->installEventFilter(this);
}

BusyOverlay* BusyOverlay::cover(QWidget* target) {
  // Reuses an overlay already there, so calls are not counted: one uncover ends several covers.
  auto* overlay = target->findChild<BusyOverlay*>(QString(), Qt::FindDirectChildrenOnly);
  if (!overlay) overlay = new BusyOverlay(target);
  overlay->setGeometry(target->rect());
  overlay->show();
  overlay->raise();
  return overlay;
}

void BusyOverlay::uncover(QWidget* target) {
  if (auto* overlay = target->findChild<BusyOverlay*>(QString(), Qt::FindDirectChildrenOnly)) {
    overlay->hide();
    overlay->deleteLater();
  }
}

void BusyOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QColor veil = AppTheme::of(this).colors.surface;
  veil.setAlphaF(0.6f);
  p.fillRect(rect(), veil);
}

bool BusyOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

}  // namespace morvia
