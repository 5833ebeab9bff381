/*
 * Builds a scrolling list of cards from a fixed table, doing all its work in the constructor. Each
 * entry supplies the icon, the two texts and the route that its card pushes on the router when
 * clicked. A further tool needs only another entry here, provided the router knows its route. The
 * page keeps no state of its own and refreshes nothing after construction.
 */
#include "features/dev_tools/presentation/pages/dev_tools_home_page.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/small_views.h"
#include "features/dev_tools/presentation/widgets/dev_tools_widgets.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
// The strings are literals that live as long as the program, so bare pointers are enough.
struct ToolEntry {
  DevIcon icon;
  const char* title;
  const char* subtitle;
  const char* route;
};
const ToolEntry kTools[] = {
    {DevIcon::database, "Base de datos local", "Revisa, edita y vacía las tablas locales de este terminal", "/dev/db"},
    {DevIcon::update, "Actualizaciones", "Canal, clave pinneada y por qué no se detecta una versión", "/dev/updates"},
    {DevIcon::logs, "Registros", "Log del terminal y fallos de arranque, para soporte", "/dev/logs"},
    {DevIcon::certificate, "Certificación SII", "Ambiente activo del terminal y folios de certificación", "/dev/sii-cert"},
};
}  // namespace

DevToolsHomePage::DevToolsHomePage(AppRouter& router, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DevToolsHomePage"));
  const AppTheme theme = AppTheme::of(this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* list = new QWidget;
  auto* cards = new QVBoxLayout(list);
  cards->setContentsMargins(16, 12, 16, 16);
  cards->setSpacing(12);
  for (const ToolEntry& tool : kTools) {
    // Routes are plain ASCII, which Latin-1 reads unchanged; titles and subtitles carry accents
    // and need the UTF-8 decoding used below.
    const QString route = QString::fromLatin1(tool.route);
    // The route is copied into the handler because the local is gone by the time of a click. The
    // router is held by reference, so it must outlive the page.
    auto* card = new ClickableCard([&router, route] { router.push(route); }, list);
    card->setObjectName(QStringLiteral("DevToolCard"));
    card->setAccessibleName(QString::fromUtf8(tool.title));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    auto* icon = new QLabel(card);
    icon->setFixedSize(44, 44);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 12px;").arg(theme.colors.primaryContainer.name()));
    icon->setPixmap(devIconPixmap(tool.icon, theme.colors.onPrimaryContainer, 24, devicePixelRatioF()));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(QString::fromUtf8(tool.title), card);
    title->setObjectName(QStringLiteral("DevToolTitle"));
    applyTextStyle(title, AppTextStyles::headerTitle());
    texts->addWidget(title);
    auto* subtitle = new QLabel(QString::fromUtf8(tool.subtitle), card);
    subtitle->setProperty("muted", true);
    subtitle->setWordWrap(true);
    applyTextStyle(subtitle, AppTextStyles::productSub());
    texts->addWidget(subtitle);
    // The texts take all the spare width, which keeps the chevron at the right edge however short
    // the title is.
    row->addLayout(texts, 1);
    auto* chevron = new QLabel(card);
    chevron->setPixmap(devIconPixmap(DevIcon::chevron, theme.colors.onSurfaceVariant, 20, devicePixelRatioF()));
    row->addWidget(chevron);
    cards->addWidget(card);
  }
  // Takes the spare height, so the cards stay together at the top.
  cards->addStretch(1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(new DesktopConstrained(list, 720));
  column->addWidget(devPage(router, QStringLiteral("Dev Tools"), scroll, {}, QStringLiteral("/home")), 1);
}

}  // namespace morvia
