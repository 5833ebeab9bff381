/*
 * Supplies the promotion screens' icons from SVG fragments held in the code. The fragment for an
 * icon goes with a colour, a size and a pixel ratio to the shared lineIconPixmap, and promoIcon
 * packs two of the resulting pixmaps into one QIcon. The fragments have no enclosing svg element
 * and no stroke settings, so they depend on that shared function for both.
 */
#include "features/promotions/presentation/widgets/promotion_icons.h"

#include "core/widgets/app_icons.h"

namespace morvia {

namespace {

// Bodies of 24x24 line drawings; "C" stands for the colour.
const char* body(PromoIcon icon) {
  // There is no default label, so compilers that check switches over enumerations can point out an
  // icon added without a case. Such an icon would reach the empty string at the end and have no
  // shapes.
  switch (icon) {
    case PromoIcon::offerTag:
      // Raw literals let the SVG attributes keep their double quotes. A closing parenthesis
      // followed directly by a quote ends the literal, so an attribute such as
      // transform="rotate(45)" would need a custom delimiter.
      return R"(<path d="M3.5 12.2V4.5a1 1 0 0 1 1-1h7.7L20.6 12a1.4 1.4 0 0 1 0 2l-6.6 6.6a1.4 1.4 0 0 1-2 0Z"/><circle cx="8" cy="8" r="1.4"/>)";
    case PromoIcon::percent:
      return R"(<path d="M18.5 5.5L5.5 18.5"/><circle cx="7" cy="7" r="2.3"/><circle cx="17" cy="17" r="2.3"/>)";
    case PromoIcon::payments:
      return R"(<rect x="2.5" y="6" width="19" height="12" rx="1.5"/><circle cx="12" cy="12" r="2.6"/><path d="M6 9.5V14.5M18 9.5V14.5"/>)";
    case PromoIcon::gift:
      return R"(<rect x="3.5" y="8" width="17" height="4" rx="1"/><path d="M5 12V20.5H19V12M12 8V20.5M12 8C10 4 7 4 7 6.2S10 8 12 8C14 4 17 4 17 6.2S14 8 12 8"/>)";
    case PromoIcon::box:
      return R"(<path d="M4 7.5L12 3.5L20 7.5V16.5L12 20.5L4 16.5Z M4 7.5L12 11.5L20 7.5M12 11.5V20.5"/>)";
    case PromoIcon::folder: return R"(<path d="M3 6.5a1 1 0 0 1 1-1h5l2 2.2h9a1 1 0 0 1 1 1V18.5a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1Z"/>)";
    case PromoIcon::block: return R"(<circle cx="12" cy="12" r="8.5"/><path d="M6 6L18 18"/>)";
    case PromoIcon::services:
      return R"(<path d="M14.5 4.5a4 4 0 0 0-5 5L4 15v5h5l5.5-5.5a4 4 0 0 0 5-5l-2.6 2.6-2.4-.6-.6-2.4Z"/>)";
    case PromoIcon::schedule: return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 7V12L15.5 14"/>)";
    case PromoIcon::money:
      return R"(<circle cx="12" cy="12" r="9"/><path d="M14.6 9.2c-.5-1-1.5-1.6-2.6-1.6-1.5 0-2.6.8-2.6 2 0 2.8 5.2 1.5 5.2 4.3 0 1.3-1.1 2.1-2.6 2.1-1.2 0-2.2-.6-2.7-1.6M12 6V18"/>)";
    case PromoIcon::label: return R"(<path d="M3.5 7a1 1 0 0 1 1-1H16l4.5 6L16 18H4.5a1 1 0 0 1-1-1Z"/>)";
    case PromoIcon::cloudOff:
      return R"(<path d="M7 18.5h10a3.5 3.5 0 0 0 .6-6.95A5.5 5.5 0 0 0 7.2 10 4.3 4.3 0 0 0 7 18.5Z"/><path d="M4 4L20 20"/>)";
    case PromoIcon::chevron: return R"(<path d="M9.5 6L15.5 12L9.5 18"/>)";
    case PromoIcon::minus: return R"(<path d="M6 12H18"/>)";
    case PromoIcon::plus: return R"(<path d="M12 6V18M6 12H18"/>)";
    case PromoIcon::close: return R"(<path d="M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5"/>)";
    case PromoIcon::warning:
      // The dot sets its own fill, so it comes out solid in the icon's colour, while the triangle
      // and the stroke set none. The dot of the error icon does the same.
      return R"(<path d="M12 3.5L21.5 20H2.5Z"/><path d="M12 10V14"/><circle cx="12" cy="17" r="0.6" fill="C"/>)";
    case PromoIcon::error:
      return R"(<circle cx="12" cy="12" r="9"/><path d="M12 7.5V13"/><circle cx="12" cy="16.3" r="0.6" fill="C"/>)";
    case PromoIcon::back: return R"(<path d="M19 12H5M11 6L5 12L11 18"/>)";
  }
  return "";
}

}  // namespace

// Latin-1 is enough because the fragments are plain ASCII.
QPixmap promoIconPixmap(PromoIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QString::fromLatin1(body(icon)), color, size, devicePixelRatio, 1.8);
}

// Holds renderings for pixel ratios 1 and 2, so that dense screens need not enlarge the small one.
// The colour is fixed in the pixmaps, so a caller has to build the icon again after a theme
// change.
QIcon promoIcon(PromoIcon icon, const QColor& color, int size) {
  QIcon out;
  out.addPixmap(promoIconPixmap(icon, color, size, 1.0));
  out.addPixmap(promoIconPixmap(icon, color, size, 2.0));
  return out;
}

}  // namespace morvia
