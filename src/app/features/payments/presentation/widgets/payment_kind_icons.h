#pragma once
// The icon of a payment kind, by its code (exact comparison): "cash", "check", "credit",
// "card_debit", "card_credit", "transfer", "voucher" and "wallet" have their own; any
// other code shows a generic payment card. Drawn in one colour, so it follows the theme.
#include "features/payments/domain/payment_kind_entity.h"

#include <QtGui/QColor>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>

namespace morvia {

enum class PaymentKindIcon { cash, check, credit, cardDebit, cardCredit, transfer, voucher, wallet, generic };

PaymentKindIcon paymentKindIconOf(const QString& code);
QPixmap paymentKindIconPixmap(const QString& code, const QColor& color, int size = 24, qreal devicePixelRatio = 2.0);
QIcon paymentKindIcon(const PaymentKindEntity& kind, const QColor& color, int size = 24);

}  // namespace morvia
