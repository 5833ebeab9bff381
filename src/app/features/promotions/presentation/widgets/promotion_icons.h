#pragma once
// The line icons of the promotion screens that the UI kit's set lacks, drawn from
// built-in SVG paths in any colour so they follow the theme.
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvia {

enum class PromoIcon {
  offerTag, percent, payments, gift, box, folder, block, services, schedule, money, label,
  cloudOff, chevron, minus, plus, close, warning, error, back
};

QPixmap promoIconPixmap(PromoIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon promoIcon(PromoIcon icon, const QColor& color, int size = 24);

}  // namespace morvia
