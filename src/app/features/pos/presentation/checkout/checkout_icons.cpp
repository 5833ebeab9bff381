/*
 * Maps checkout marks and sale document types to SVG path fragments and has lineIconPixmap draw
 * them in the colour asked for, with a stroke of 1.8. A document type is first mapped to a
 * CheckoutIcon, so both routes end in the same fragment lookup.
 */
#include "features/pos/presentation/checkout/checkout_icons.h"

#include "core/widgets/app_icons.h"

namespace morvia {

namespace {

// The fragments carry neither an svg root nor a colour. The switch has no default, so a compiler
// can warn about an enumerator without a case; a value outside the enum gives an empty body.
const char* checkoutIconBody(CheckoutIcon icon) {
  switch (icon) {
    case CheckoutIcon::check: return R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)";
    case CheckoutIcon::checkCircle: return R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.3l2.7 2.7L16.2 9.5"/>)";
    case CheckoutIcon::offer:
      return R"(<path d="M3.5 12.2V4.5a1 1 0 0 1 1-1h7.7l8.3 8.3a1 1 0 0 1 0 1.4l-7.3 7.3a1 1 0 0 1-1.4 0z"/><circle cx="8" cy="8" r="1.4"/>)";
    case CheckoutIcon::pointOfSale:
      return R"(<rect x="4" y="10" width="16" height="10" rx="1.5"/><path d="M7 10V4h10v6M9 7h6M8 14h2M12 14h2M16 14h0M8 17h8"/>)";
    case CheckoutIcon::receipt:
      return R"(<path d="M6 3h12v18l-2-1.5-2 1.5-2-1.5-2 1.5-2-1.5L6 21z"/><path d="M9 8h6M9 12h6"/>)";
    case CheckoutIcon::receiptLong:
      return R"(<path d="M6 3h12v18l-2-1.5-2 1.5-2-1.5-2 1.5-2-1.5L6 21z"/><path d="M9 7h6M9 10.5h6M9 14h4"/><path d="M3.5 8v9"/>)";
    case CheckoutIcon::invoice:
      return R"(<path d="M6 3h8l4 4v14H6z"/><path d="M14 3v4h4M9 12h6M9 15.5h6M9 8.5h3"/>)";
    case CheckoutIcon::warning:
      return R"(<path d="M12 3.5L21.5 20h-19z"/><path d="M12 10v4.5M12 17.2v0.3"/>)";
  }
  return "";
}

// Holds the drawing at ratios 1.0 and 2.0, so QIcon can choose the sharper one on a high-density
// screen.
QIcon checkoutIconBothScales(const QString& body, const QColor& color, int size, qreal stroke) {
  QIcon result;
  result.addPixmap(lineIconPixmap(body, color, size, 1.0, stroke));
  result.addPixmap(lineIconPixmap(body, color, size, 2.0, stroke));
  return result;
}

}  // namespace

QPixmap checkoutIconPixmap(CheckoutIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QString::fromLatin1(checkoutIconBody(icon)), color, size, devicePixelRatio, 1.8);
}

QIcon checkoutIcon(CheckoutIcon icon, const QColor& color, int size) {
  return checkoutIconBothScales(QString::fromLatin1(checkoutIconBody(icon)), color, size, 1.8);
}

// A type without a case gives a null QIcon, which a button shows as no icon.
QIcon docTypeIcon(SaleDocType type, const QColor& color, int size) {
  switch (type) {
    case SaleDocType::boletaAfecta: return checkoutIcon(CheckoutIcon::receipt, color, size);
    case SaleDocType::boletaManual: return checkoutIcon(CheckoutIcon::receiptLong, color, size);
    case SaleDocType::factura: return checkoutIcon(CheckoutIcon::invoice, color, size);
  }
  return {};
}

}  // namespace morvia
