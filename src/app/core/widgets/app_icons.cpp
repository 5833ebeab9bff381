/*
 * Turns icons into pixmaps of a single colour along two separate routes, both drawn on a 24x24
 * grid. The SVG route wraps an element string in a complete document, fills in colour and opacity,
 * and keeps the result in QPixmapCache; appIcon and setThemedIcon reach it through iconPixmap. The
 * QPainter route prepares a scaled painter and pen, hands them to a caller's function and caches
 * nothing. paintShape supplies ready drawings for that second route and relies on the scale, pen
 * and empty brush set there.
 */
#include "core/widgets/app_icons.h"

#include "core/theme/app_theme.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPixmapCache>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QAbstractButton>

#include <cmath>

namespace morvia {

namespace {

// Bodies of 24x24 SVGs; "C" stands for the colour.
const char* body(AppIcon icon) {
  switch (icon) {
    case AppIcon::search: return R"(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L20.5 20.5"/>)";
    case AppIcon::close: return R"(<path d="M6 6L18 18M18 6L6 18"/>)";
    case AppIcon::add: return R"(<path d="M12 5V19M5 12H19"/>)";
    case AppIcon::person: return R"(<circle cx="12" cy="8" r="4"/><path d="M4.5 20c0-4 3.5-6 7.5-6s7.5 2 7.5 6"/>)";
    case AppIcon::personSearch:
      return R"(<circle cx="10" cy="8" r="3.5"/><path d="M3.5 19.5c0-3.5 3-5.5 6.5-5.5"/>)"
             R"(<circle cx="16.5" cy="16" r="2.5"/><path d="M18.3 17.8L20.5 20"/>)";
    case AppIcon::inventory: return R"(<path d="M4 7.5L12 3.5L20 7.5V16.5L12 20.5L4 16.5Z M4 7.5L12 11.5L20 7.5M12 11.5V20.5"/>)";
    case AppIcon::work:
      return R"(<rect x="3" y="7" width="18" height="13" rx="2"/><path d="M9 7V5.5a1.5 1.5 0 0 1 1.5-1.5h3A1.5 1.5 0 0 1 15 5.5V7M3 12.5H21"/>)";
    case AppIcon::info:
      // The root element sets fill to none, so the dot of the "i" asks for its own fill; its "C"
      // is replaced together with the one of the stroke.
      return R"(<circle cx="12" cy="12" r="9"/><path d="M12 11V16.5"/><circle cx="12" cy="7.8" r="0.6" fill="C"/>)";
    case AppIcon::trendingUp: return R"(<path d="M3 17L9 11L13 15L21 7M15 7H21V13"/>)";
    case AppIcon::trendingDown: return R"(<path d="M3 7L9 13L13 9L21 17M15 17H21V11"/>)";
    case AppIcon::calculator:
      // The keys are strokes 0.01 long: the round caps inherited from the root turn them into dots
      // 2.4 across. Their own stroke-width overrides the root's, so a caller's strokeWidth does
      // not change them.
      return R"(<rect x="5" y="3" width="14" height="18" rx="2"/><path d="M8.5 7H15.5"/>)"
             R"(<path d="M9 12H9.01M12 12H12.01M15 12H15.01M9 16H9.01M12 16H12.01M15 16H15.01" stroke-width="2.4"/>)";
    case AppIcon::savings:
      return R"(<circle cx="12" cy="12" r="9"/><path d="M14.6 9.2c-.5-1-1.5-1.6-2.6-1.6-1.5 0-2.6.8-2.6 2 0 2.8 5.2 1.5 5.2 4.3 0 1.3-1.1 2.1-2.6 2.1-1.2 0-2.2-.6-2.7-1.6M12 6V18"/>)";
    case AppIcon::warning:
      return R"(<path d="M12 3.5L21.5 20H2.5Z"/><path d="M12 10V14"/><circle cx="12" cy="17" r="0.6" fill="C"/>)";
    case AppIcon::image:
      return R"(<rect x="3" y="5" width="18" height="14" rx="2"/><circle cx="8.5" cy="10" r="1.5"/><path d="M21 16L15 11L5 19"/>)";
    case AppIcon::notifications:
      return R"(<path d="M6 16.5V11a6 6 0 0 1 12 0V16.5L19.5 18H4.5Z"/><path d="M10 20.5a2 2 0 0 0 4 0"/>)";
    case AppIcon::tune:
      return R"(<path d="M4 7H13M19 7H20M4 17H7M13 17H20"/><circle cx="16" cy="7" r="2.5"/><circle cx="10" cy="17" r="2.5"/>)";
    case AppIcon::verified:
      return R"(<path d="M12 3l2.4 1.8 3 .2.9 2.9 2.2 2-1 2.8 1 2.8-2.2 2-.9 2.9-3 .2L12 21l-2.4-1.8-3-.2-.9-2.9-2.2-2 1-2.8-1-2.8 2.2-2 .9-2.9 3-.2Z"/><path d="M8.5 12l2.4 2.4 4.6-4.8"/>)";
    case AppIcon::trash: return R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6"/>)";
    case AppIcon::science:
      return R"(<path d="M9.5 3.5h5M10.5 3.5v6L5 19a1 1 0 0 0 .9 1.5h12.2A1 1 0 0 0 19 19l-5.5-9.5v-6M7.5 15h9"/>)";
  }
  // Reached only by a value outside the enumerators; the empty body then gives a fully transparent
  // pixmap.
  return "";
}

}  // namespace

QPixmap lineIconPixmap(const QString& svgBody, const QColor& color, int size, qreal devicePixelRatio,
                       qreal strokeWidth) {
  // The arg call binds tighter than the plus signs, so %1 is filled in before svgBody is appended
  // and a percent sign in the body stays untouched.
  QString svg = QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C" )") +
                QStringLiteral(R"(stroke-width="%1" stroke-linecap="round" stroke-linejoin="round" stroke-opacity="A">)")
                    .arg(strokeWidth) +
                svgBody + QStringLiteral("</svg>");
  // Runs on the joined text, so it reaches the root's stroke and the fills inside the body alike.
  // The quotes are part of the match: a path command such as the A in "A1.5 1.5" must not be taken
  // for a placeholder.
  svg.replace(QStringLiteral("\"C\""), QLatin1Char('"') + color.name(QColor::HexRgb) + QLatin1Char('"'));
  // HexRgb drops the alpha of the colour, so it travels separately as the stroke opacity.
  svg.replace(QStringLiteral("\"A\""), QLatin1Char('"') + QString::number(color.alphaF()) + QLatin1Char('"'));
  // Drawn once per look: a grid of cards paints the same fallback icon in every card on
  // every paint, and drawing the vector costs far more than a lookup.
  const int px = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
  // The ratio is in the key beside the pixel size because 24 at ratio 2 and 48 at ratio 1 both
  // give 48 pixels, yet the pixmaps report different logical sizes. The svg text covers body,
  // colour, opacity and stroke width.
  const QString key = QStringLiteral("line-icon:%1:%2:").arg(px).arg(devicePixelRatio) + svg;
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QSvgRenderer renderer(svg.toUtf8());
  pixmap = QPixmap(px, px);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  renderer.render(&painter);
  painter.end();
  // Set after painting: until here the painter works in raw pixels and the drawing fills the whole
  // px by px area.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

QPixmap iconPixmap(AppIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QString::fromLatin1(body(icon)), color, size, devicePixelRatio);
}

// Holds the icon at ratios 1 and 2, for example 24 and 48 pixels for size 24, so that QIcon has a
// sharp picture for ordinary and for double-density screens.
QIcon appIcon(AppIcon icon, const QColor& color, int size) {
  QIcon result;
  result.addPixmap(iconPixmap(icon, color, size, 1.0));
  result.addPixmap(iconPixmap(icon, color, size, 2.0));
  return result;
}

QPixmap paintedLineIcon(const QColor& color, int size, qreal devicePixelRatio,
                        const std::function<void(QPainter&)>& draw) {
  const int px = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
  QPixmap pixmap(px, px);
  // Set before the painter opens, unlike in lineIconPixmap, so the painter counts in logical
  // pixels and the scale below needs only size / 24.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The pen width is scaled along with the shapes: at size 48 the factor is 2 and the 2-unit pen
  // draws 4 logical pixels.
  p.scale(size / 24.0, size / 24.0);
  p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  draw(p);
  return pixmap;
}

void paintShape(QPainter& p, PaintedShape shape) {
  switch (shape) {
    case PaintedShape::lock:
      p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
      // QPainter counts angles in sixteenths of a degree, so this is the upper half of the
      // ellipse. Its ends lie at height 9, at x 8 and 16, where the two lines take over down to
      // the body at 11.
      p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
      p.drawLine(QPointF(8, 9), QPointF(8, 11));
      p.drawLine(QPointF(16, 9), QPointF(16, 11));
      break;
    case PaintedShape::eye:
    case PaintedShape::eyeOff: {
      QPainterPath eye;
      eye.moveTo(2, 12);
      // A quadratic curve goes halfway to its control point: with 2 as control height the lid
      // peaks at 7, and the lower one reaches 17, leaving room for the pupil from 9 to 15.
      eye.quadTo(12, 2, 22, 12);
      eye.quadTo(12, 22, 2, 12);
      p.drawPath(eye);
      p.drawEllipse(QPointF(12, 12), 3, 3);
      if (shape == PaintedShape::eyeOff) p.drawLine(QPointF(4, 4), QPointF(20, 20));
      break;
    }
    case PaintedShape::pointOfSale:
      p.drawRoundedRect(QRectF(4, 3, 16, 7), 1, 1);
      p.drawRoundedRect(QRectF(3, 12, 18, 9), 1, 1);
      p.drawLine(QPointF(7, 16), QPointF(17, 16));
      break;
    case PaintedShape::checkCircle:
      p.drawEllipse(QPointF(12, 12), 9, 9);
      p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16, 9)}));
      break;
  }
}

void setThemedIcon(QAbstractButton* button, AppIcon icon, std::function<QColor(const AppTheme&)> color, int size) {
  if (!button) return;
  // The lambda keeps the colour picker, not a colour, so each run asks the button's current theme
  // again.
  auto paint = [button, icon, color = std::move(color), size] {
    button->setIcon(appIcon(icon, color(AppTheme::of(button)), size));
  };
  paint();
  redrawOnThemeChange(button, paint);
}

}  // namespace morvia
