#pragma once
// The small line icons of the shared widgets, drawn from built-in SVG paths in any
// colour, so that they follow the theme.
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtCore/QString>

#include <functional>

class QAbstractButton;
class QPainter;

namespace morvia {

struct AppTheme;

enum class AppIcon {
  search,
  close,
  add,
  person,
  personSearch,
  inventory,
  work,
  info,
  trendingUp,
  trendingDown,
  calculator,
  savings,
  warning,
  image,
  notifications,
  tune,
  verified,
  science,
  trash,  // what deletes: never the close (×) icon
};

// The icon at `size` logical pixels in `color`, sharp at the device pixel ratio.
QPixmap iconPixmap(AppIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon appIcon(AppIcon icon, const QColor& color, int size = 24);

// Gives `button` the icon in the colour `color` picks from the theme it is in, now and
// after every theme switch: a button's icon is a picture in one colour, and one painted
// once keeps the theme it was built in.
void setThemedIcon(QAbstractButton* button, AppIcon icon, std::function<QColor(const AppTheme&)> color,
                   int size = 24);

// A 24x24 line drawing given as SVG elements ("C" stands for the colour), drawn at
// `size` logical pixels; features whose icons the kit's set lacks draw them with this.
QPixmap lineIconPixmap(const QString& svgBody, const QColor& color, int size, qreal devicePixelRatio = 1.0,
                       qreal strokeWidth = 2.0);

// Icons drawn with QPainter rather than SVG, for features whose own icon sets are painted:
// `draw` paints on a 24-unit grid with a 2-unit round pen in `color` and no brush, into a
// transparent pixmap of `size` logical pixels at `devicePixelRatio`.
QPixmap paintedLineIcon(const QColor& color, int size, qreal devicePixelRatio,
                        const std::function<void(QPainter&)>& draw);

// The painted drawings that more than one feature's icon set shows, drawn by a
// paintedLineIcon `draw` step.
enum class PaintedShape { lock, eye, eyeOff, pointOfSale, checkCircle };
void paintShape(QPainter& painter, PaintedShape shape);

}  // namespace morvia
