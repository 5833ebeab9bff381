/*
 * Turns a matched route into a widget, looking up the factory by the route's page id and falling
 * back to a placeholder when there is none. build makes the page first and then hands it to the
 * frame builder; buildPage stops before the frame, so a frame already on screen can take a new
 * page. Factories and the frame builder both run inside buildGuarded.
 */
#include "core/router/view/page_registry.h"

#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/visible_error.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

QWidget* PageRegistry::buildPage(Scope& scope, const RouteMatch& match) const {
  if (!match.route) return placeholderPage(match, router_);
  auto it = factories_.find(match.route->pageId);
  if (it == factories_.end()) return placeholderPage(match, router_);
  // A reference into factories_, so a factory must not register others while it runs: an insertion
  // could move it.
  const Factory& factory = it.value();
  QWidget* page = buildGuarded([&] { return factory(scope, match); });
  // Whatever the user types in a page is never left behind without the question, whether
  // or not the page registered a watch of its own.
  watchPageByDefault(page);
  return page;
}

QWidget* PageRegistry::build(Scope& scope, const RouteMatch& match) const {
  QWidget* page = buildPage(scope, match);
  // Without a frame builder a framed route shows its bare page.
  if (!match.route || match.route->frame == RouteFrame::None || !frameBuilder_) return page;
  QWidget* framed = buildGuarded([&] { return frameBuilder_(scope, match, page); });
  return framed ? framed : page;
}

PageBuilder PageRegistry::builderFor(Scope& scope) const {
  return PageBuilder{[this, &scope](const RouteMatch& match) { return build(scope, match); },
                     [this, &scope](const RouteMatch& match) { return buildPage(scope, match); }};
}

QWidget* PageRegistry::placeholderPage(const RouteMatch& match) { return placeholderPage(match, nullptr); }

QWidget* PageRegistry::placeholderPage(const RouteMatch& match, AppRouter* router) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("PlaceholderPage"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QString title = match.route ? match.route->title : QString();
  // The bar gives the way out: back to "/home", or the module's menu on narrow windows.
  if (router) layout->addWidget(new AppShellPageBar(*router, title, {}, page));
  // Made without a parent: adding it to the layout hands it to page, which then deletes it.
  auto* label = new QLabel(title);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("PlaceholderTitle"));
  label->setProperty("role", "pageTitle");
  // The constant is read as UTF-8; a Latin-1 reading would garble its accented letter.
  auto* note = new QLabel(QString::fromUtf8(kComingSoon));
  note->setTextFormat(Qt::PlainText);
  note->setObjectName(QStringLiteral("PlaceholderNote"));
  note->setProperty("muted", true);
  layout->addStretch();
  layout->addWidget(label, 0, Qt::AlignHCenter);
  layout->addSpacing(8);
  layout->addWidget(note, 0, Qt::AlignHCenter);
  layout->addStretch();
  return page;
}

}  // namespace morvia
