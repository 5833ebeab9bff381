/*
 * Turns an icon name and a colour into a pixmap or a QIcon. The name picks an SVG fragment from a
 * fixed table, shellIconPixmap wraps it in a root element that carries the shared line style, puts
 * the colour in by text replacement and renders it at the device's pixel size. Results stay in a
 * cache keyed by everything that affects the pixels, and shellIcon builds on the same path at two
 * densities. The cache has no lock and holds QPixmaps, so these functions belong on the GUI
 * thread.
 */
#include "core/widgets/app_shell/shell_icons.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace morvia {

namespace {

// Bodies of 24x24 outlined SVGs; "C" stands for the colour (for the few filled dots).
const QHash<QString, const char*>& bodies() {
  // Built on the first call and kept for the life of the program. A new entry needs shapes on the
  // 24x24 grid without a stroke of their own, because the root element supplies it; a filled shape
  // must write fill="C" exactly so, or the colour replacement passes it by. Keys must be unique,
  // as a later duplicate would replace the earlier drawing.
  static const QHash<QString, const char*> table{
      {QStringLiteral("home"), R"(<path d="M4 10.5L12 4L20 10.5V20H14.5V14.5H9.5V20H4Z"/>)"},
      {QStringLiteral("menu"), R"(<path d="M4 7H20M4 12H20M4 17H20"/>)"},
      {QStringLiteral("arrow_back"), R"(<path d="M20 12H5M11 6L5 12L11 18"/>)"},
      {QStringLiteral("arrow_forward"), R"(<path d="M4 12H19M13 6L19 12L13 18"/>)"},
      {QStringLiteral("account_circle"),
       R"(<circle cx="12" cy="12" r="9"/><circle cx="12" cy="10" r="3"/><path d="M6.2 18.2c1.3-2 3.3-3 5.8-3s4.5 1 5.8 3"/>)"},
      {QStringLiteral("check_circle"), R"(<circle cx="12" cy="12" r="9"/><path d="M8 12.3L10.8 15L16.2 9.4"/>)"},
      {QStringLiteral("warning"),
       R"(<path d="M12 3.8L21.2 19.8H2.8Z"/><path d="M12 10V14"/><circle cx="12" cy="16.9" r="0.7" fill="C"/>)"},
      {QStringLiteral("store"),
       R"(<path d="M4 9L5.5 4.5H18.5L20 9"/><path d="M4 9c0 1.4 1.1 2.5 2.7 2.5S9.3 10.4 9.3 9c0 1.4 1.2 2.5 2.7 2.5s2.7-1.1 2.7-2.5c0 1.4 1.1 2.5 2.6 2.5S20 10.4 20 9"/><path d="M5.5 11.5V19.5H18.5V11.5M10 19.5V15H14V19.5"/>)"},
      {QStringLiteral("storefront"),
       R"(<path d="M4 9L5.5 4.5H18.5L20 9"/><path d="M4 9c0 1.4 1.1 2.5 2.7 2.5S9.3 10.4 9.3 9c0 1.4 1.2 2.5 2.7 2.5s2.7-1.1 2.7-2.5c0 1.4 1.1 2.5 2.6 2.5S20 10.4 20 9"/><path d="M5.5 11.5V19.5H18.5V11.5M10 19.5V15H14V19.5"/>)"},
      {QStringLiteral("business"),
       R"(<path d="M3.5 20.5H20.5M5 20.5V4H13V20.5M13 9H19V20.5"/><path d="M8 7.5H10M8 11H10M8 14.5H10M15.5 12.5H16.5M15.5 16H16.5"/>)"},
      {QStringLiteral("point_of_sale"),
       R"(<rect x="5" y="3.5" width="14" height="6" rx="1"/><path d="M7.5 9.5L6 14H18L16.5 9.5"/><rect x="4" y="14" width="16" height="6.5" rx="1.2"/><path d="M8 6.5H12M9.5 17.2H14.5"/>)"},
      {QStringLiteral("inventory"),
       R"(<path d="M4 7.5L12 3.5L20 7.5V16.5L12 20.5L4 16.5Z M4 7.5L12 11.5L20 7.5M12 11.5V20.5"/>)"},
      {QStringLiteral("inventory_2"),
       R"(<rect x="3.5" y="4" width="17" height="4.5" rx="1"/><path d="M5 8.5V19.5H19V8.5M10 12H14"/>)"},
      {QStringLiteral("insights"),
       R"(<path d="M3.5 17.5L9 12L13 15.5L20.5 8"/><circle cx="9" cy="12" r="1.3"/><circle cx="13" cy="15.5" r="1.3"/><path d="M16.5 3.5L17.3 5.2L19 6L17.3 6.8L16.5 8.5L15.7 6.8L14 6L15.7 5.2Z"/>)"},
      {QStringLiteral("receipt_long"),
       R"(<path d="M6 3.5H18V20.5L16 19L14 20.5L12 19L10 20.5L8 19L6 20.5Z"/><path d="M9 8H15M9 11.5H15M9 15H12.5"/>)"},
      {QStringLiteral("event_note"),
       R"(<rect x="4" y="5" width="16" height="15.5" rx="1.8"/><path d="M4 9.5H20M8.5 3V6.5M15.5 3V6.5M7.5 13H16.5M7.5 16.5H13"/>)"},
      {QStringLiteral("manage_accounts"),
       R"(<circle cx="9.5" cy="8" r="3.5"/><path d="M3 19.5c0-3.5 2.8-5.5 6.5-5.5 1 0 1.9.1 2.7.4"/><circle cx="17.5" cy="16.5" r="2.2"/><path d="M17.5 12.8V14.3M17.5 18.7V20.2M14.3 14.6L15.6 15.4M19.4 17.6L20.7 18.4M14.3 18.4L15.6 17.6M19.4 15.4L20.7 14.6"/>)"},
      {QStringLiteral("settings"),
       R"(<circle cx="12" cy="12" r="3"/><path d="M12 2.8V5.2M12 18.8V21.2M2.8 12H5.2M18.8 12H21.2M5.5 5.5L7.2 7.2M16.8 16.8L18.5 18.5M5.5 18.5L7.2 16.8M16.8 7.2L18.5 5.5"/><circle cx="12" cy="12" r="6.8"/>)"},
      {QStringLiteral("developer_mode"),
       R"(<path d="M7 7V4.5A1.5 1.5 0 0 1 8.5 3H15.5A1.5 1.5 0 0 1 17 4.5V7M7 17V19.5A1.5 1.5 0 0 0 8.5 21H15.5A1.5 1.5 0 0 0 17 19.5V17"/><path d="M9 9.5L6.5 12L9 14.5M15 9.5L17.5 12L15 14.5"/>)"},
      {QStringLiteral("notifications"),
       R"(<path d="M6 16.5V11a6 6 0 0 1 12 0V16.5L19.5 18H4.5Z"/><path d="M10 20.5a2 2 0 0 0 4 0"/>)"},
      {QStringLiteral("notifications_active"),
       R"(<path d="M6 16.5V11a6 6 0 0 1 12 0V16.5L19.5 18H4.5Z"/><path d="M10 20.5a2 2 0 0 0 4 0M3 9c.3-2 1.2-3.6 2.6-4.8M21 9c-.3-2-1.2-3.6-2.6-4.8"/>)"},
      {QStringLiteral("design_services"),
       R"(<path d="M14.5 4.5L19.5 9.5L9 20H4V15Z"/><path d="M12 7L17 12"/>)"},
      {QStringLiteral("sell"),
       R"(<path d="M3.5 12.5V4.5A1 1 0 0 1 4.5 3.5H12.5L20.5 11.5L11.5 20.5Z"/><circle cx="8" cy="8" r="1.4"/>)"},
      {QStringLiteral("local_offer"),
       R"(<path d="M3.5 12.5V4.5A1 1 0 0 1 4.5 3.5H12.5L20.5 11.5L11.5 20.5Z"/><circle cx="8" cy="8" r="1.4"/>)"},
      {QStringLiteral("warehouse"),
       R"(<path d="M3 20.5V8.5L12 3.5L21 8.5V20.5"/><path d="M7 20.5V11.5H17V20.5M7 14.5H17M7 17.5H17"/>)"},
      {QStringLiteral("checklist"),
       R"(<path d="M4 6.5L5.5 8L8 5.5M4 12.5L5.5 14L8 11.5M4 18.5L5.5 20L8 17.5M11 7H20M11 13H20M11 19H20"/>)"},
      {QStringLiteral("swap_horiz"), R"(<path d="M4 8.5H18M14.5 5L18 8.5L14.5 12M20 15.5H6M9.5 12L6 15.5L9.5 19"/>)"},
      {QStringLiteral("people"),
       R"(<circle cx="9" cy="8.5" r="3.2"/><path d="M3 19c0-3.2 2.6-5.2 6-5.2s6 2 6 5.2"/><circle cx="16.8" cy="9" r="2.6"/><path d="M16.5 13.8c2.6.2 4.5 1.9 4.5 4.7"/>)"},
      {QStringLiteral("local_shipping"),
       R"(<path d="M2.5 6H14.5V16.5H2.5ZM14.5 9.5H18.5L21.5 13V16.5H14.5"/><circle cx="7" cy="17.5" r="1.8"/><circle cx="17.5" cy="17.5" r="1.8"/>)"},
      {QStringLiteral("request_quote"),
       R"(<path d="M6 3.5H14L18.5 8V20.5H6Z"/><path d="M14 3.5V8H18.5"/><path d="M13.5 11.5H11.2a1.3 1.3 0 0 0 0 2.6h1.6a1.3 1.3 0 0 1 0 2.6H10.5M12 10.5V11.5M12 16.7V17.7"/>)"},
      {QStringLiteral("admin_panel_settings"),
       R"(<path d="M12 3L19.5 6V11.5c0 4.5-3.2 8-7.5 9.5-4.3-1.5-7.5-5-7.5-9.5V6Z"/><circle cx="12" cy="10.5" r="2.2"/><path d="M8.5 16.3c.8-1.3 2-2 3.5-2s2.7.7 3.5 2"/>)"},
      {QStringLiteral("tune"),
       R"(<path d="M4 7H13M19 7H20M4 17H7M13 17H20"/><circle cx="16" cy="7" r="2.5"/><circle cx="10" cy="17" r="2.5"/>)"},
      {QStringLiteral("payments"),
       R"(<rect x="2.5" y="6" width="16" height="10" rx="1.5"/><circle cx="10.5" cy="11" r="2.3"/><path d="M21.5 9V19H6"/>)"},
      {QStringLiteral("devices_other"),
       R"(<path d="M3 17V6.5A1.5 1.5 0 0 1 4.5 5H19"/><path d="M3 17H11V19H3Z"/><rect x="13" y="9" width="4" height="10" rx="1"/><rect x="19" y="11" width="2.5" height="8" rx="1"/>)"},
      {QStringLiteral("lock"),
       R"(<rect x="5" y="10.5" width="14" height="10" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0V10.5"/><circle cx="12" cy="15.5" r="1" fill="C"/>)"},
  };
  return table;
}

// Comes out as a ring and not a disc because the root element sets fill to none.
constexpr const char* kUnknown = R"(<circle cx="12" cy="12" r="4"/>)";

}  // namespace

// The match is exact, case included. Ask here first when a missing icon matters, since
// shellIconPixmap falls back to the ring without telling its caller.
bool hasShellIcon(const QString& name) { return bodies().contains(name); }

// `size` is in logical pixels, and the pixmap returned carries its device pixel ratio. The colour
// is part of the drawing, so after a theme change the caller has to ask again with the new colour.
QPixmap shellIconPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
  static QHash<QString, QPixmap> cache;
  // Holds every input that changes the pixels, for example "home|#ff112233|24|2". HexArgb keeps
  // the alpha, so a faded icon and a solid one of the same colour get separate entries; a new
  // parameter that alters the drawing must be added here too, or stale pixmaps would be returned.
  const QString key = QStringLiteral("%1|%2|%3|%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(devicePixelRatio);
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;

  const char* body = bodies().value(name, kUnknown);
  // The shapes inherit fill, stroke, width and round ends from this root element, which gives the
  // icons one look. The viewBox lets the 24x24 drawing scale to whatever pixel size is rendered.
  QString svg = QStringLiteral(
                    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="C" )"
                    R"(stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" stroke-opacity="A">)") +
                QString::fromLatin1(body) + QStringLiteral("</svg>");
  // The quotes are part of the search text: they limit the match to whole attribute values, such
  // as stroke="C" and fill="C", and leave alone a curve command C inside path data. HexRgb drops
  // the alpha, which goes in separately below.
  svg.replace(QStringLiteral("\"C\""), QLatin1Char('"') + color.name(QColor::HexRgb) + QLatin1Char('"'));
  // An alpha of 128 out of 255 becomes stroke-opacity="0.501961". QString::number writes a decimal
  // point whatever the user's locale, as SVG requires.
  svg.replace(QStringLiteral("\"A\""), QLatin1Char('"') + QString::number(color.alphaF()) + QLatin1Char('"'));
  QSvgRenderer renderer(svg.toUtf8());
  // Rounds to whole device pixels: 24 at a ratio of 1.5 gives 36, and 15 at 1.25 gives 18.75, so
  // 19. The floor of 1 keeps a size of 0 from making a null pixmap, on which a painter cannot
  // begin.
  const int px = std::max(1, static_cast<int>(std::lround(size * devicePixelRatio)));
  QPixmap pixmap(px, px);
  // A new QPixmap starts with undefined contents, so it has to be cleared before the strokes go
  // on.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  // Set after painting, so that the painter above worked in plain device pixels. From here on a
  // pixmap 48 pixels wide with a ratio of 2 is laid out as 24.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  // Checked before the insert, so the cache can reach 513 entries; the next new key then empties
  // it and goes in alone. Pixmaps already handed out stay valid, because QPixmap shares its data
  // by reference count.
  if (cache.size() > 512) cache.clear();  // colours follow the theme; keep the cache small
  cache.insert(key, pixmap);
  return pixmap;
}

QIcon shellIcon(const QString& name, const QColor& color, int size) {
  QIcon icon;
  icon.addPixmap(shellIconPixmap(name, color, size, 1.0));
  // For a size of 24 the icon holds pixmaps of 24 and 48 pixels, and QIcon picks or scales from
  // these for the screen it is drawn on. At a ratio of 1.5 it therefore works from one of the two
  // and not from an exact 36 pixel rendering.
  icon.addPixmap(shellIconPixmap(name, color, size, 2.0));
  return icon;
}

}  // namespace morvia
