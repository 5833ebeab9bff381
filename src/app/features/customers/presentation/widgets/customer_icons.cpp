/*
 * Supplies the customer screens' icons as SVG fragments and has the UI kit's line icon renderer
 * turn them into pixmaps. Colour, size and pixel ratio come from the caller, so a pixmap does not
 * follow a later theme change by itself and must be requested again.
 */
#include "features/customers/presentation/widgets/customer_icons.h"

#include "core/widgets/app_icons.h"

namespace morvia {

namespace {

// Bodies of 24x24 line drawings; "C" stands for the colour.
const char* body(CustomerIcon icon) {
  // There is no default case, so a compiler that checks enum switches can point out a new icon
  // without a drawing.
  switch (icon) {
    case CustomerIcon::company:
      return R"(<path d="M4 20.5V4.5a1 1 0 0 1 1-1h8a1 1 0 0 1 1 1v16M14 9.5h5a1 1 0 0 1 1 1v10M2.5 20.5h19M7.5 7.5h3M7.5 11.5h3M7.5 15.5h3M16.5 13.5h1M16.5 16.5h1"/>)";
    case CustomerIcon::person:
      return R"(<circle cx="12" cy="8" r="4"/><path d="M4.5 20.5c.8-3.8 3.8-6 7.5-6s6.7 2.2 7.5 6"/>)";
    case CustomerIcon::people:
      return R"(<circle cx="9" cy="8.5" r="3.5"/><path d="M2.5 19.5c.7-3.3 3.3-5.2 6.5-5.2s5.8 1.9 6.5 5.2"/><path d="M15.5 5.2a3.5 3.5 0 0 1 0 6.6M17.5 14.6c2.1.6 3.6 2.3 4 4.9"/>)";
    case CustomerIcon::searchOff:
      return R"(<circle cx="10.5" cy="10.5" r="6"/><path d="M15 15L20.5 20.5M8 8L13 13M13 8L8 13"/>)";
    case CustomerIcon::cloudOff:
      return R"(<path d="M7 18.5h10a3.5 3.5 0 0 0 .6-6.95A5.5 5.5 0 0 0 7.2 10 4.3 4.3 0 0 0 7 18.5Z"/><path d="M4 4L20 20"/>)";
    case CustomerIcon::chevron: return R"(<path d="M9.5 6L15.5 12L9.5 18"/>)";
    case CustomerIcon::trash:
      return R"(<path d="M4.5 6.5h15M9.5 6.5V4.5h5v2M6.5 6.5l1 13a1 1 0 0 0 1 1h7a1 1 0 0 0 1-1l1-13M10 10.5v6M14 10.5v6"/>)";
    case CustomerIcon::close: return R"(<path d="M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5"/>)";
  }
  // Reached only by a value outside the enumerators; it yields an empty body.
  return "";
}

}  // namespace

QPixmap customerIconPixmap(CustomerIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  // The bodies must stay plain ASCII, because each byte is read as one Latin-1 character.
  return lineIconPixmap(QString::fromLatin1(body(icon)), color, size, devicePixelRatio, 1.8);
}

}  // namespace morvia
