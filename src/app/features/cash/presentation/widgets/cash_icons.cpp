/*
 * Draws the cash screens' line icons with QPainter calls and hands them out as pixmaps, icons or
 * self-updating images on labels and buttons. Each request ends in cashIconPixmap(), which runs
 * paintCashIcon() inside the shared line icon painter; some shapes come from the common painted
 * set, the rest are drawn here. The themed setters keep a function from theme to colour instead of
 * a colour, so the same closure gives the right ink after a theme change.
 */
#include "features/cash/presentation/widgets/cash_icons.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icons.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

namespace morvia {

namespace {

// The head strokes run back half the shaft's extent on each axis: from (18,6) to (6,18) they end
// at (12,18) and (6,12). This needs a diagonal shaft, since on a level or upright one a stroke
// would lie on the shaft and the other would have no length.
void arrow(QPainter& p, QPointF from, QPointF to) {
  p.drawLine(from, to);
  const QPointF d = to - from;
  // The two strokes of the head, along the axes towards the tail.
  p.drawLine(to, QPointF(to.x() - d.x() * 0.5, to.y()));
  p.drawLine(to, QPointF(to.x(), to.y() - d.y() * 0.5));
}

void paintCashIcon(QPainter& p, CashIcon icon) {
  switch (icon) {
    case CashIcon::lock: paintShape(p, PaintedShape::lock); break;
    case CashIcon::lockOpen:
      p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
      // QPainter counts angles in sixteenths of a degree, counterclockwise from three o'clock, so
      // this is the upper half of the ellipse, from (20,8) over the top to (12,8). Only the right
      // end gets a leg, which leaves the shackle open.
      p.drawArc(QRectF(12, 3, 8, 10), 0, 180 * 16);
      p.drawLine(QPointF(20, 8), QPointF(20, 10));
      break;
    case CashIcon::pointOfSale: paintShape(p, PaintedShape::pointOfSale); break;
    case CashIcon::pencil: {
      QPainterPath path;
      path.moveTo(4, 20);
      path.lineTo(5, 15);
      path.lineTo(16, 4);
      path.lineTo(20, 8);
      path.lineTo(9, 19);
      path.closeSubpath();
      p.drawPath(path);
      p.drawLine(QPointF(13, 7), QPointF(17, 11));
      break;
    }
    case CashIcon::calculator:
      p.drawRoundedRect(QRectF(5, 2, 14, 20), 2, 2);
      p.drawRect(QRectF(8, 5, 8, 4));
      // Nine keys as points, at x 8.5, 12 and 15.5 and y 12.5, 15.5 and 18.5.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.drawPoint(QPointF(8.5 + c * 3.5, 12.5 + r * 3));
      break;
    case CashIcon::cash:
      p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      p.drawPoint(QPointF(6, 12));
      p.drawPoint(QPointF(18, 12));
      break;
    case CashIcon::printer:
      p.drawRect(QRectF(7, 3, 10, 5));
      p.drawRoundedRect(QRectF(3, 8, 18, 9), 2, 2);
      p.drawRect(QRectF(7, 14, 10, 7));
      break;
    case CashIcon::checkCircle: paintShape(p, PaintedShape::checkCircle); break;
    case CashIcon::trendingUp:
      p.drawPolyline(QPolygonF({QPointF(3, 17), QPointF(9, 11), QPointF(13, 15), QPointF(21, 7)}));
      p.drawPolyline(QPolygonF({QPointF(15, 7), QPointF(21, 7), QPointF(21, 13)}));
      break;
    // The rising line mirrored about y = 12: each y becomes 24 - y, so 17 turns into 7 and 11 into
    // 13.
    case CashIcon::trendingDown:
      p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(9, 13), QPointF(13, 9), QPointF(21, 17)}));
      p.drawPolyline(QPolygonF({QPointF(15, 17), QPointF(21, 17), QPointF(21, 11)}));
      break;
    case CashIcon::history:
      // Starts at 150 degrees and runs 300 clockwise (negative span), leaving a 60 degree gap on
      // the left. The start falls near (4.2, 7.5), the corner of the arrow head drawn next, so the
      // two must move together.
      p.drawArc(QRectF(3, 3, 18, 18), 150 * 16, -300 * 16);
      p.drawPolyline(QPolygonF({QPointF(3, 6), QPointF(4.2, 7.5), QPointF(6, 6.5)}));
      p.drawPolyline(QPolygonF({QPointF(12, 7), QPointF(12, 12), QPointF(15, 14)}));
      break;
    case CashIcon::eyeOff: paintShape(p, PaintedShape::eyeOff); break;
    case CashIcon::arrowIn: arrow(p, QPointF(18, 6), QPointF(6, 18)); break;
    case CashIcon::arrowOut: arrow(p, QPointF(6, 18), QPointF(18, 6)); break;
    case CashIcon::check: p.drawPolyline(QPolygonF({QPointF(5, 12), QPointF(10, 17), QPointF(19, 7)})); break;
    case CashIcon::plus:
      p.drawLine(QPointF(12, 5), QPointF(12, 19));
      p.drawLine(QPointF(5, 12), QPointF(19, 12));
      break;
  }
}

}  // namespace

QPixmap cashIconPixmap(CashIcon icon, const QColor& color, int size) {
  return paintedLineIcon(color, size, 2.0, [icon](QPainter& p) { paintCashIcon(p, icon); });
}

// The icon holds a single pixmap, and QIcon does not enlarge one, so the size should match the
// icon size of the widget that shows it.
QIcon cashIcon(CashIcon icon, const QColor& color, int size) { return QIcon(cashIconPixmap(icon, color, size)); }

void setThemedCashIcon(QLabel* label, CashIcon icon, CashIconTone tone, int size) {
  // The tone is moved into the closure, which outlives this call, and is asked again with the
  // label's current theme on each run.
  const auto paint = [label, icon, tone = std::move(tone), size] {
    label->setPixmap(cashIconPixmap(icon, tone(AppTheme::of(label)), size));
  };
  paint();
  redrawOnThemeChange(label, paint);
}

void setThemedCashIcon(QAbstractButton* button, CashIcon icon, CashIconTone tone, int size) {
  const auto paint = [button, icon, tone = std::move(tone), size] {
    button->setIcon(cashIcon(icon, tone(AppTheme::of(button)), size));
  };
  paint();
  redrawOnThemeChange(button, paint);
}

}  // namespace morvia
