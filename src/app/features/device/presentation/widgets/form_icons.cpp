/*
 * Paints the line icons the forms need as pixmaps in a given colour and size. formIconPixmap hands
 * a drawing function to paintedLineIcon, and the switch in it either reuses a shape from
 * paintShape or draws the icon with painter calls. The hand-drawn coordinates all stay between 2
 * and 22 on both axes.
 */
#include "features/device/presentation/widgets/form_icons.h"

#include "core/widgets/app_icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace morvia {

QPixmap formIconPixmap(FormIcon icon, const QColor& color, int size) {
  return paintedLineIcon(color, size, 1.0, [icon](QPainter& p) {
    switch (icon) {
      case FormIcon::lock: paintShape(p, PaintedShape::lock); break;
      case FormIcon::eye: paintShape(p, PaintedShape::eye); break;
      case FormIcon::eyeOff: paintShape(p, PaintedShape::eyeOff); break;
      case FormIcon::pointOfSale: paintShape(p, PaintedShape::pointOfSale); break;
      case FormIcon::checkCircle: paintShape(p, PaintedShape::checkCircle); break;
      case FormIcon::mail:
        p.drawRoundedRect(QRectF(3, 6, 18, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(12, 13), QPointF(21, 7)}));
        break;
      case FormIcon::store:
        p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(5, 4), QPointF(19, 4), QPointF(21, 9), QPointF(3, 9)}));
        p.drawRect(QRectF(5, 9, 14, 11));
        p.drawRect(QRectF(10, 14, 4, 6));
        break;
      case FormIcon::cloudOff: {
        QPainterPath cloud;
        cloud.moveTo(7, 19);
        // A negative sweep runs clockwise: this arc goes from the circle's bottom at (6, 19) round
        // its left side to its top at (6, 11).
        cloud.arcTo(QRectF(2, 11, 8, 8), 270, -180);
        cloud.arcTo(QRectF(6, 5, 12, 12), 160, -160);
        cloud.arcTo(QRectF(14, 11, 8, 8), 90, -180);
        cloud.closeSubpath();
        p.drawPath(cloud);
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
      }
      case FormIcon::refresh:
        // drawArc counts in sixteenths of a degree: from 45 degrees, 300 anticlockwise to 345,
        // which leaves a 60 degree gap on the right for the arrowhead.
        p.drawArc(QRectF(4, 4, 16, 16), 45 * 16, 300 * 16);
        p.drawPolyline(QPolygonF({QPointF(17, 3), QPointF(18, 7), QPointF(14, 8)}));
        break;
    }
  });
}

}  // namespace morvia
