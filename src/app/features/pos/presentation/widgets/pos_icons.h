#pragma once
// The line icons of the selling screen, drawn in one colour on a 24-unit grid so that
// they follow the theme.
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvia {

enum class PosIcon {
  cart,
  deleteOutline,
  scale,
  clock,
  pencil,
  priceTag,
  pin,
  keyboard,
  receipt,
  moreVert,
  swapVert,
  history,
  minus,
  plus,
  service,
  inventory,
  search,
  close,
  wifiOff,
  cloudOff,
  printer,
  printerOff,
  desktop,
};

QPixmap posIconPixmap(PosIcon icon, const QColor& color, int size = 24, qreal devicePixelRatio = 2.0);
QIcon posIcon(PosIcon icon, const QColor& color, int size = 24);

}  // namespace morvia
