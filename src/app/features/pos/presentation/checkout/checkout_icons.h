#pragma once
// The line icons of the checkout views, drawn by the kit's line-icon renderer in any
// colour: the document types and a few marks.
#include "features/pos/domain/sale_doc_type.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvia {

enum class CheckoutIcon { check, offer, pointOfSale, receipt, receiptLong, invoice, warning, checkCircle };

QPixmap checkoutIconPixmap(CheckoutIcon icon, const QColor& color, int size, qreal devicePixelRatio = 1.0);
QIcon checkoutIcon(CheckoutIcon icon, const QColor& color, int size = 24);
QIcon docTypeIcon(SaleDocType type, const QColor& color, int size = 18);

}  // namespace morvia
