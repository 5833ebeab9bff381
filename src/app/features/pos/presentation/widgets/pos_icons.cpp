/*
 * Turns a PosIcon value into a tinted picture. posIconBody() supplies the SVG shapes as text, and
 * posIconPixmap() hands them to the shared line icon renderer with the colour, size and pixel
 * ratio. posIcon() goes through that same path twice and collects both pixmaps in one QIcon.
 */
#include "features/pos/presentation/widgets/pos_icons.h"

#include "core/widgets/app_icons.h"

namespace morvia {

namespace {

// Bodies of 24x24 line drawings; "C" stands for the colour.
const char* posIconBody(PosIcon icon) {
  // There is no default case, so compilers that check enum switches can warn when a new PosIcon
  // value has no drawing. The bodies are raw strings because SVG attributes need double quotes.
  switch (icon) {
    case PosIcon::cart:
      return R"(<path d="M3 4H5.5L7.8 15.2a1 1 0 0 0 1 .8H18a1 1 0 0 0 1-.8L20.5 8H6.5"/><circle cx="9.5" cy="19.5" r="1.3"/><circle cx="17" cy="19.5" r="1.3"/>)";
    case PosIcon::deleteOutline:
      return R"(<path d="M4.5 6.5H19.5M9.5 6.5V4.5h5v2M6.5 6.5l1 13a1 1 0 0 0 1 1h7a1 1 0 0 0 1-1l1-13M10 10.5v6.5M14 10.5v6.5"/>)";
    case PosIcon::scale:
      return R"(<path d="M12 4V19M7 19.5H17M5 7.5H19M5 7.5L2.5 13.5a2.5 2.5 0 0 0 5 0ZM19 7.5L16.5 13.5a2.5 2.5 0 0 0 5 0Z"/>)";
    // Shapes must stay inside the 24-unit square with room for the line: this circle, centred on
    // 12 with radius 8.5, spans 3.5 to 20.5.
    case PosIcon::clock: return R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12L15 14"/>)";
    case PosIcon::pencil: return R"(<path d="M4 20L5 15.2L15.8 4.4a1.4 1.4 0 0 1 2 0l1.8 1.8a1.4 1.4 0 0 1 0 2L8.8 19ZM13.8 6.4L17.6 10.2"/>)";
    case PosIcon::priceTag:
      return R"(<path d="M3.5 11.8V4.5a1 1 0 0 1 1-1h7.3l8.6 8.6a1.4 1.4 0 0 1 0 2l-6.4 6.4a1.4 1.4 0 0 1-2 0Z"/><circle cx="8" cy="8" r="1.3"/>)";
    case PosIcon::pin: return R"(<path d="M9 3.5H15M10 3.5V10L7 14H17L14 10V3.5M12 14V20.5"/>)";
    case PosIcon::keyboard:
      // The keys are strokes only 0.1 long, such as 6 to 6.1, so their visible size comes from the
      // line thickness and not from the path.
      return R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/><path d="M6 9.5H6.1M9.3 9.5H9.4M12.6 9.5H12.7M15.9 9.5H16M18 9.5H18.1M6 12.5H6.1M18 12.5H18.1M9 15H15"/>)";
    case PosIcon::receipt:
      return R"(<path d="M6 3.5H18V20.5L15.5 19L13.5 20.5L12 19L10.5 20.5L8.5 19L6 20.5ZM9 8H15M9 11.5H15M9 15H12.5"/>)";
    case PosIcon::moreVert:
      // These dots set their own fill to be solid. Shapes without a fill attribute leave that
      // choice to the renderer.
      return R"(<circle cx="12" cy="5.5" r="1" fill="C"/><circle cx="12" cy="12" r="1" fill="C"/><circle cx="12" cy="18.5" r="1" fill="C"/>)";
    case PosIcon::swapVert: return R"(<path d="M8 19.5V5M4.5 8.5L8 5L11.5 8.5M16 4.5V19M12.5 15.5L16 19L19.5 15.5"/>)";
    case PosIcon::history: return R"(<path d="M4 12a8 8 0 1 0 2.4-5.7M4 4.5V8.5H8M12 8V12.5L15 14.5"/>)";
    case PosIcon::minus: return R"(<path d="M6 12H18"/>)";
    case PosIcon::plus: return R"(<path d="M12 5.5V18.5M5.5 12H18.5"/>)";
    case PosIcon::service:
      return R"(<rect x="3.5" y="7.5" width="17" height="12" rx="1.5"/><path d="M9 7.5V5.5a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2M3.5 12.5H20.5"/>)";
    case PosIcon::inventory:
      return R"(<path d="M4 7.5L12 3.5L20 7.5V16.5L12 20.5L4 16.5ZM4 7.5L12 11.5L20 7.5M12 11.5V20.5"/>)";
    case PosIcon::search: return R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15L20 20"/>)";
    case PosIcon::close: return R"(<path d="M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5"/>)";
    case PosIcon::wifiOff:
      return R"(<path d="M2.5 9a14 14 0 0 1 5-3M21.5 9a14 14 0 0 0-9.5-3.6M5.5 12.5a9 9 0 0 1 3.5-2.2M18.5 12.5a9 9 0 0 0-2.7-1.9M9 16a4.5 4.5 0 0 1 6 0"/><circle cx="12" cy="19" r="0.8" fill="C"/><path d="M3.5 3.5L20.5 20.5"/>)";
    case PosIcon::cloudOff:
      return R"(<path d="M8 18.5h9.5a3.5 3.5 0 0 0 .9-6.9A5.5 5.5 0 0 0 8.1 9.7 4.4 4.4 0 0 0 8 18.5Z"/><path d="M3.5 3.5L20.5 20.5"/>)";
    case PosIcon::printer:
      return R"(<path d="M7 8.5V3.5H17V8.5"/><rect x="3.5" y="8.5" width="17" height="8" rx="1.5"/><path d="M7 14H17V20.5H7Z"/>)";
    case PosIcon::printerOff:
      // Repeats the printer's shapes and adds a slash from corner to corner, so a change to the
      // printer drawing has to be made in both cases.
      return R"(<path d="M7 8.5V3.5H17V8.5"/><rect x="3.5" y="8.5" width="17" height="8" rx="1.5"/><path d="M7 14H17V20.5H7ZM3 3L21 21"/>)";
    case PosIcon::desktop: return R"(<rect x="2.5" y="4" width="19" height="12.5" rx="1.5"/><path d="M9 20.5H15M12 16.5V20.5"/>)";
  }
  // Reached only by a value outside the enum, such as a bad cast; the icon then has an empty body.
  return "";
}

}  // namespace

QPixmap posIconPixmap(PosIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  return lineIconPixmap(QString::fromLatin1(posIconBody(icon)), color, size, devicePixelRatio, 1.8);
}

// The two pixmaps serve normal and double-density screens, and QIcon picks between them when it
// paints. The colour is fixed in the pixels, so a theme change needs a new icon.
QIcon posIcon(PosIcon icon, const QColor& color, int size) {
  QIcon out;
  out.addPixmap(posIconPixmap(icon, color, size, 1.0));
  out.addPixmap(posIconPixmap(icon, color, size, 2.0));
  return out;
}

}  // namespace morvia
