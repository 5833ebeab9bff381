/*
 * Holds the line icons as SVG fragments and turns them into pixmaps or icons. A fragment contains
 * shapes only, and lineIconPixmap receives it together with the colour, size and pixel ratio, so
 * one drawing serves every theme and size. Callers that know their widget's pixel ratio use the
 * pixmap function; the icon function settles on a ratio for them.
 */
#include "features/purchases/presentation/widgets/purchase_icons.h"

#include "core/widgets/app_icons.h"

namespace morvia {

namespace {

// Bodies of 24x24 line drawings.
const char* body(PurchaseIcon icon) {
  // There is no default case, so a compiler that warns about unhandled enum values can point out
  // an icon added without a drawing.
  switch (icon) {
    case PurchaseIcon::truck:
      // Raw strings spare escaping the quotes of the attributes. The load box spans x 2.5 to 13.5
      // and y 6.5 to 16.5; the cab starts at its right edge and ends at 20.5, 16.5, level with its
      // floor.
      return R"(<path d="M2.5 6.5h11v10h-11zM13.5 9.5h4l3 3.5v3.5h-7"/><circle cx="6.5" cy="17.5" r="1.8"/><circle cx="17" cy="17.5" r="1.8"/>)";
    case PurchaseIcon::receipt:
      return R"(<path d="M6 3.5h12v17l-2-1.3-2 1.3-2-1.3-2 1.3-2-1.3-2 1.3zM9 8h6M9 11.5h6M9 15h4"/>)";
    case PurchaseIcon::box:
      return R"(<path d="M3.5 7.5L12 3.5l8.5 4v9L12 20.5l-8.5-4zM3.5 7.5L12 11.5l8.5-4M12 11.5v9"/>)";
    case PurchaseIcon::cloudOff:
      return R"(<path d="M7 18.5h10a3.5 3.5 0 0 0 .6-6.95A5.5 5.5 0 0 0 7.2 10 4.3 4.3 0 0 0 7 18.5Z"/><path d="M4 4L20 20"/>)";
    case PurchaseIcon::searchOff:
      return R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15L20.5 20.5M8 8L13 13M13 8L8 13"/>)";
    case PurchaseIcon::chevron: return R"(<path d="M9.5 6L15.5 12L9.5 18"/>)";
    case PurchaseIcon::trash:
      return R"(<path d="M4.5 6.5h15M9.5 6.5V4.5h5v2M6.5 6.5l1 13a1 1 0 0 0 1 1h7a1 1 0 0 0 1-1l1-13M10 10.5v6M14 10.5v6"/>)";
    case PurchaseIcon::close: return R"(<path d="M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5"/>)";
    // The slash ends on the ring: from the centre at 12 to the corner at 18 is 6 units each way,
    // about 8.49 along the diagonal, against a radius of 8.5.
    case PurchaseIcon::ban: return R"(<circle cx="12" cy="12" r="8.5"/><path d="M6 6L18 18"/>)";
    case PurchaseIcon::lock: return R"(<rect x="5" y="10.5" width="14" height="10" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>)";
    case PurchaseIcon::calendar:
      return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2"/><path d="M3.5 9.5h17M8 3v4M16 3v4"/>)";
    case PurchaseIcon::shop: return R"(<path d="M3.5 9.5L5 4.5h14l1.5 5M4.5 9.5v10h15v-10M3.5 9.5h17M9.5 19.5v-5h5v5"/>)";
    case PurchaseIcon::notes: return R"(<path d="M5.5 3.5h13v17h-13zM8.5 8h7M8.5 12h7M8.5 16h4"/>)";
    case PurchaseIcon::save: return R"(<path d="M5 3.5h11l3.5 3.5v13.5H5zM8 3.5v5h7v-5M8 20.5v-6h8v6"/>)";
    // Back and forward mirror each other about x 12: the tip at 4.5 here becomes 19.5 there, and
    // the head starting at 10.5 becomes 13.5. A change to one needs the same change in the other.
    case PurchaseIcon::back: return R"(<path d="M19.5 12h-15M10.5 6L4.5 12l6 6"/>)";
    case PurchaseIcon::forward: return R"(<path d="M4.5 12h15M13.5 6l6 6-6 6"/>)";
    case PurchaseIcon::check: return R"(<path d="M5 12.5l4.5 4.5L19 7.5"/>)";
    case PurchaseIcon::warehouse: return R"(<path d="M3 20.5V8.5L12 4l9 4.5v12M7 20.5v-8h10v8M7 15.5h10"/>)";
    // A segment half a unit long serves as a dot; the warning, tag and more icons use the same
    // trick.
    case PurchaseIcon::info: return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 11v5.5M12 7.5v.5"/>)";
    case PurchaseIcon::warning: return R"(<path d="M12 4L21 19.5H3zM12 10v4.5M12 17v.5"/>)";
    case PurchaseIcon::tag: return R"(<path d="M3.5 12.5V4.5h8l9 9-8 8zM8 8.5v.5"/>)";
    case PurchaseIcon::refresh: return R"(<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3M19.5 4.5v4h-4"/>)";
    case PurchaseIcon::more: return R"(<path d="M12 5.5v.5M12 11.75v.5M12 18v.5"/>)";
    case PurchaseIcon::add: return R"(<path d="M12 5v14M5 12h14"/>)";
    case PurchaseIcon::fridge: return R"(<rect x="6" y="3" width="12" height="18" rx="2"/><path d="M6 10h12M9 6v2M9 13v3"/>)";
    case PurchaseIcon::eye:
      return R"(<path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12Z"/><circle cx="12" cy="12" r="3"/>)";
    case PurchaseIcon::pin: return R"(<path d="M12 21s-6.5-6-6.5-11a6.5 6.5 0 0 1 13 0c0 5-6.5 11-6.5 11Z"/><circle cx="12" cy="10" r="2.2"/>)";
  }
  // Reached only by a value outside the enum, such as a bad cast, which gets an empty drawing
  // instead of undefined behaviour.
  return "";
}

}  // namespace

QPixmap purchaseIconPixmap(PurchaseIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QString::fromLatin1(body(icon)), color, size, devicePixelRatio, 1.8);
}

QIcon purchaseIcon(PurchaseIcon icon, const QColor& color, int size) {
  // No widget is at hand to ask for its pixel ratio, so 2.0 is used whatever the screen.
  // setPurchaseButtonIcon passes the button's own ratio instead.
  return QIcon(purchaseIconPixmap(icon, color, size, 2.0));
}

}  // namespace morvia
