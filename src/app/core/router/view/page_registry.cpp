#include "core/router/view/page_registry.h"

#include "core/widgets/visible_error.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

QWidget* PageRegistry::build(Scope& scope, const RouteMatch& match) const {
  if (!match.route) return placeholderPage(match);
  QWidget* page = nullptr;
  auto it = factories_.find(match.route->pageId);
  if (it == factories_.end()) {
    page = placeholderPage(match);
  } else {
    const Factory& factory = it.value();
    page = buildGuarded([&] { return factory(scope, match); });
  }
  if (match.route->frame == RouteFrame::None || !frameBuilder_) return page;
  QWidget* framed = buildGuarded([&] { return frameBuilder_(scope, match, page); });
  return framed ? framed : page;
}

QWidget* PageRegistry::placeholderPage(const RouteMatch& match) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("PlaceholderPage"));
  auto* layout = new QVBoxLayout(page);
  QString title = match.route ? match.route->pageId.section(QLatin1Char('.'), 0, 0) : QString();
  if (match.route && !match.route->frameTitle.isEmpty()) title = match.route->frameTitle;
  auto* label = new QLabel(title);
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(QStringLiteral("PlaceholderTitle"));
  QFont f = label->font();
  if (f.pixelSize() > 0)
    f.setPixelSize(qRound(f.pixelSize() * 1.6));
  else
    f.setPointSizeF(f.pointSizeF() * 1.6);
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  auto* path = new QLabel(match.location);
  path->setTextFormat(Qt::PlainText);
  path->setObjectName(QStringLiteral("PlaceholderLocation"));
  layout->addStretch();
  layout->addWidget(label, 0, Qt::AlignHCenter);
  layout->addWidget(path, 0, Qt::AlignHCenter);
  layout->addStretch();
  return page;
}

}  // namespace morvia
