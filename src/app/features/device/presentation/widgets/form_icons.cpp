#include "features/device/presentation/widgets/form_icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace morvia {

QPixmap formIconPixmap(FormIcon icon, const QColor& color, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24.0, size / 24.0);
  QPen pen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  switch (icon) {
    case FormIcon::lock:
      p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
      p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
      p.drawLine(QPointF(8, 9), QPointF(8, 11));
      p.drawLine(QPointF(16, 9), QPointF(16, 11));
      break;
    case FormIcon::eye:
    case FormIcon::eyeOff: {
      QPainterPath eye;
      eye.moveTo(2, 12);
      eye.quadTo(12, 2, 22, 12);
      eye.quadTo(12, 22, 2, 12);
      p.drawPath(eye);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      if (icon == FormIcon::eyeOff) p.drawLine(QPointF(4, 4), QPointF(20, 20));
      break;
    }
    case FormIcon::mail:
      p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
      p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(12, 13), QPointF(21, 7)}));
      break;
    case FormIcon::store:
      p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(5, 4), QPointF(19, 4), QPointF(21, 9), QPointF(3, 9)}));
      p.drawRect(QRectF(5, 9, 14, 11));
      p.drawRect(QRectF(10, 14, 4, 6));
      break;
    case FormIcon::pointOfSale:
      p.drawRoundedRect(QRectF(4, 3, 16, 7), 1, 1);
      p.drawRoundedRect(QRectF(3, 12, 18, 9), 1, 1);
      p.drawLine(QPointF(7, 16), QPointF(17, 16));
      break;
    case FormIcon::cloudOff: {
      QPainterPath cloud;
      cloud.moveTo(7, 19);
      cloud.arcTo(QRectF(2, 11, 8, 8), 270, -180);
      cloud.arcTo(QRectF(6, 5, 12, 12), 160, -160);
      cloud.arcTo(QRectF(14, 11, 8, 8), 90, -180);
      cloud.closeSubpath();
      p.drawPath(cloud);
      p.drawLine(QPointF(3, 3), QPointF(21, 21));
      break;
    }
    case FormIcon::refresh:
      p.drawArc(QRectF(4, 4, 16, 16), 45 * 16, 300 * 16);
      p.drawPolyline(QPolygonF({QPointF(17, 3), QPointF(18, 7), QPointF(14, 8)}));
      break;
    case FormIcon::checkCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16, 9)}));
      break;
  }
  return pixmap;
}

}  // namespace morvia
