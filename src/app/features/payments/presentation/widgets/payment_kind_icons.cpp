/*
 * Turns a payment kind's code into a drawn icon in a given colour. The code is looked up in a
 * table to get an enumerator, the enumerator selects an SVG body, and lineIconPixmap renders it at
 * the wanted size and pixel ratio. A new kind needs an enumerator, a body in the switch and an
 * entry in the table; without the entry its code falls back to the generic card.
 */
#include "features/payments/presentation/widgets/payment_kind_icons.h"

#include "core/widgets/app_icons.h"

#include <QtCore/QHash>

namespace morvia {

namespace {

// Bodies of 24x24 line drawings; "C" stands for the colour.
const char* paymentKindIconBody(PaymentKindIcon icon) {
  // There is no default case, so a compiler can warn when an enumerator has no drawing; the return
  // after the switch serves values outside the enum.
  switch (icon) {
    case PaymentKindIcon::cash:  // banknotes
      return R"(<rect x="2.5" y="6" width="19" height="12" rx="1.5"/><circle cx="12" cy="12" r="2.6"/><path d="M6 9.5V14.5M18 9.5V14.5"/>)";
    case PaymentKindIcon::check:  // a long receipt
      return R"(<path d="M7 2.5H17V21.5L15 20.2L13 21.5L11 20.2L9 21.5L7 20.2ZM9.5 6.5H14.5M9.5 10H14.5M9.5 13.5H14.5M9.5 17H12.5"/>)";
    case PaymentKindIcon::credit:  // a wallet with a card slot
      return R"(<rect x="3.5" y="7.5" width="17" height="12" rx="1.5"/><path d="M6 7.5L15.5 4.2a1 1 0 0 1 1.3.9V7.5M3.5 11H13M16.5 12.5H20.5V15.5H16.5Z"/>)";
    case PaymentKindIcon::cardDebit:  // a credit card, outlined
      return R"(<rect x="2.5" y="5.5" width="19" height="13" rx="2"/><path d="M2.5 10H21.5M6 15H9"/>)";
    // The even-odd rule makes the holes: a point in the stripe, such as y = 10, lies inside both
    // the card's outline and the inner rectangle, so it is enclosed twice and stays unpainted.
    case PaymentKindIcon::cardCredit:  // a credit card, filled
      // The stripe and the number are holes, so the card reads on any background.
      return R"(<path fill="C" fill-rule="evenodd" stroke="none" d="M4.5 5.5H19.5a2 2 0 0 1 2 2V16.5a2 2 0 0 1-2 2H4.5a2 2 0 0 1-2-2V7.5a2 2 0 0 1 2-2ZM2.5 9H21.5V11H2.5ZM6 14.2H10V15.8H6Z"/>)";
    case PaymentKindIcon::transfer:  // two opposed arrows
      return R"(<path d="M4 8.5H19M15.5 5L19 8.5L15.5 12M20 15.5H5M8.5 12L5 15.5L8.5 19"/>)";
    case PaymentKindIcon::voucher:  // a ticket stub
      return R"(<path d="M3 7.5a1 1 0 0 1 1-1H20a1 1 0 0 1 1 1V10a2 2 0 0 0 0 4v2.5a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V14a2 2 0 0 0 0-4ZM14 7V9M14 11V13M14 15V17"/>)";
    case PaymentKindIcon::wallet:
      return R"(<path d="M4 7.5a2 2 0 0 1 2-2H18V8.5"/><rect x="3.5" y="8.5" width="17" height="11" rx="1.5"/><path d="M20.5 12H16.5a2 2 0 0 0 0 4H20.5"/>)";
    case PaymentKindIcon::generic:  // a payment card
      return R"(<rect x="2.5" y="5.5" width="19" height="13" rx="2"/><path d="M2.5 10H21.5"/><circle cx="16.5" cy="14.5" r="1.2"/>)";
  }
  return "";
}

}  // namespace

PaymentKindIcon paymentKindIconOf(const QString& code) {
  // Built once, on the first call, and only read afterwards.
  static const QHash<QString, PaymentKindIcon> byCode{
      {QStringLiteral("cash"), PaymentKindIcon::cash},
      {QStringLiteral("check"), PaymentKindIcon::check},
      {QStringLiteral("credit"), PaymentKindIcon::credit},
      {QStringLiteral("card_debit"), PaymentKindIcon::cardDebit},
      {QStringLiteral("card_credit"), PaymentKindIcon::cardCredit},
      {QStringLiteral("transfer"), PaymentKindIcon::transfer},
      {QStringLiteral("voucher"), PaymentKindIcon::voucher},
      {QStringLiteral("wallet"), PaymentKindIcon::wallet},
  };
  return byCode.value(code, PaymentKindIcon::generic);
}

QPixmap paymentKindIconPixmap(const QString& code, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QString::fromLatin1(paymentKindIconBody(paymentKindIconOf(code))), color, size,
                        devicePixelRatio, 1.8);
}

// Holds renderings for pixel ratios 1 and 2, from which QIcon picks the one that suits the screen.
// The colour is fixed in the pixmaps, so a change of colour needs a new icon.
QIcon paymentKindIcon(const PaymentKindEntity& kind, const QColor& color, int size) {
  QIcon out;
  out.addPixmap(paymentKindIconPixmap(kind.code, color, size, 1.0));
  out.addPixmap(paymentKindIconPixmap(kind.code, color, size, 2.0));
  return out;
}

}  // namespace morvia
