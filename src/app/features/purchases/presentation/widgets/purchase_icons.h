#pragma once
// The line icons of the purchase and supplier screens, drawn in any colour.
#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvia {

enum class PurchaseIcon {
  truck, receipt, box, cloudOff, searchOff, chevron, trash, close, ban, lock, calendar, shop, notes, save, back,
  forward, check, warehouse, info, warning, tag, refresh, more, add, fridge, eye, pin,
};

QPixmap purchaseIconPixmap(PurchaseIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon purchaseIcon(PurchaseIcon icon, const QColor& color, int size = 20);

}  // namespace morvia
