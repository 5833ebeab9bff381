#pragma once
// The line icons of the cash drawer screens, drawn in one colour on a 24-unit grid.
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvia {

enum class CashIcon {
  lock,
  lockOpen,
  pointOfSale,
  pencil,
  calculator,
  cash,
  printer,
  checkCircle,
  trendingUp,
  trendingDown,
  history,
  eyeOff,
  arrowIn,   // down-left: money enters the drawer
  arrowOut,  // up-right: money leaves it
  check,
  plus,
};

QPixmap cashIconPixmap(CashIcon icon, const QColor& color, int size = 24);
QIcon cashIcon(CashIcon icon, const QColor& color, int size = 24);

}  // namespace morvia
