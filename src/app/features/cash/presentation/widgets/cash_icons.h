#pragma once
// The line icons of the cash drawer screens, drawn in one colour on a 24-unit grid.
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

#include <functional>

class QAbstractButton;
class QLabel;

namespace morvia {

struct AppTheme;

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

// The icon on a label or a button in a colour of the theme in force, drawn again after
// every theme switch.
using CashIconTone = std::function<QColor(const AppTheme&)>;
void setThemedCashIcon(QLabel* label, CashIcon icon, CashIconTone tone, int size = 24);
void setThemedCashIcon(QAbstractButton* button, CashIcon icon, CashIconTone tone, int size = 24);

}  // namespace morvia
