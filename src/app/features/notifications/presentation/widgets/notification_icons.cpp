/*
 * Supplies the notification icons as pixmaps. A NotifIcon selects an SVG fragment, and
 * notifIconPixmap() passes it with colour, size and pixel ratio to the shared line renderer.
 * notifIconFor() comes before that step for notices, translating the icon kind of the domain into
 * a drawing. Widgets that need a fixed symbol, such as the close button, name the NotifIcon
 * directly.
 */
#include "features/notifications/presentation/widgets/notification_icons.h"

#include "core/widgets/app_icons.h"

namespace morvia {

namespace {

// Bodies of 24x24 line drawings; "C" stands for the colour.
const char* notifIconBody(NotifIcon icon) {
  // There is no default case, so a compiler that checks enum switches can point out an enumerator
  // added without a drawing. The raw strings spare escaping the attribute quotes.
  switch (icon) {
    case NotifIcon::bell:
      return R"(<path d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 1.5h-15Z"/><path d="M10 20.5a2.2 2.2 0 0 0 4 0"/>)";
    case NotifIcon::bellRinging:
      // The outline and clapper are the same paths as in the plain bell, so switching between the
      // two does not move the icon; only the fill and the side arcs are added.
      return R"(<path d="M6 16.5V11a6 6 0 0 1 12 0v5.5l1.5 1.5h-15Z" fill="C"/><path d="M10 20.5a2.2 2.2 0 0 0 4 0"/><path d="M3.5 9.5a8.5 8.5 0 0 1 2.6-5M20.5 9.5a8.5 8.5 0 0 0-2.6-5"/>)";
    case NotifIcon::bellOff:
      return R"(<path d="M8.2 6.4A6 6 0 0 1 18 11v4.5M16 18H4.5L6 16.5V11a6 6 0 0 1 .5-2.4"/><path d="M10 20.5a2.2 2.2 0 0 0 4 0"/><path d="M4 4L20 20"/>)";
    case NotifIcon::shieldCheck:
      return R"(<path d="M12 3L19.5 6V11.5C19.5 16 16.3 19.6 12 21C7.7 19.6 4.5 16 4.5 11.5V6Z"/><path d="M8.8 12L11.2 14.4L15.5 10"/>)";
    case NotifIcon::ticket:
      return R"(<path d="M3.5 7.5a1 1 0 0 1 1-1h15a1 1 0 0 1 1 1v2.5a2 2 0 0 0 0 4v2.5a1 1 0 0 1-1 1h-15a1 1 0 0 1-1-1V14a2 2 0 0 0 0-4Z"/><path d="M14.5 7V9M14.5 11V13M14.5 15V17"/>)";
    case NotifIcon::storageBox:
      return R"(<rect x="3.5" y="4" width="17" height="4.5" rx="1"/><path d="M5 8.5V19a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V8.5M10 12H14"/>)";
    case NotifIcon::calendarOff:
      return R"(<path d="M8 4V6.5M16 4V6.5M8.5 5.5H19a1 1 0 0 1 1 1V16M20 19.5a1 1 0 0 1-1 .5H5a1 1 0 0 1-1-1V6.5a1 1 0 0 1 .6-.9M4 10H10M14 10H20"/><path d="M3.5 3.5L20.5 20.5"/>)";
    case NotifIcon::cloudOff:
      return R"(<path d="M7 18.5h10a3.5 3.5 0 0 0 .6-6.95A5.5 5.5 0 0 0 7.2 10 4.3 4.3 0 0 0 7 18.5Z"/><path d="M4 4L20 20"/>)";
    case NotifIcon::checkCircle: return R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.3L10.8 15L16.2 9.4"/>)";
    case NotifIcon::doubleCheck: return R"(<path d="M2.5 12.5L6.5 16.5L14 8.5M10.5 15L12 16.5L19.5 8.5"/>)";
    case NotifIcon::close: return R"(<path d="M6.5 6.5L17.5 17.5M17.5 6.5L6.5 17.5"/>)";
    case NotifIcon::chevron: return R"(<path d="M9.5 6L15.5 12L9.5 18"/>)";
    case NotifIcon::add: return R"(<path d="M12 5V19M5 12H19"/>)";
    case NotifIcon::trash:
      return R"(<path d="M4.5 7H19.5M9.5 7V4.5H14.5V7M6.5 7L7.5 20H16.5L17.5 7M10.5 11V16M13.5 11V16"/>)";
  }
  return "";
}

}  // namespace

QPixmap notifIconPixmap(NotifIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
  // The last argument is the same for every icon, which keeps the set uniform. The fragments are
  // plain ASCII, so the Latin-1 conversion loses nothing.
  return lineIconPixmap(QString::fromLatin1(notifIconBody(icon)), color, size, devicePixelRatio, 1.8);
}

NotifIcon notifIconFor(NotificationKindIcon kind) {
  switch (kind) {
    case NotificationKindIcon::shieldCheck: return NotifIcon::shieldCheck;
    case NotificationKindIcon::ticket: return NotifIcon::ticket;
    case NotificationKindIcon::storageBox: return NotifIcon::storageBox;
    case NotificationKindIcon::calendarOff: return NotifIcon::calendarOff;
    case NotificationKindIcon::bell: return NotifIcon::bell;
  }
  // A value without a case above still gets a drawing, the plain bell.
  return NotifIcon::bell;
}

}  // namespace morvia
