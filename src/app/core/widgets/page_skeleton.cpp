/*
 * Stacks a page bar over the body, which gets all the height left, and later swaps only the bar,
 * so the body stays in place when the actions change.
 */
#include "core/widgets/page_skeleton.h"

#include "core/widgets/app_shell/app_shell_page_bar.h"
#include "core/widgets/small_views.h"

#include <QtWidgets/QVBoxLayout>

namespace morvia {

PageSkeleton::PageSkeleton(AppRouter& router, const QString& title, QWidget* body, const QList<QWidget*>& actions,
                           int maxBodyWidth, QWidget* parent)
    : QWidget(parent), router_(router), title_(title), body_(body) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bar_ = new AppShellPageBar(router_, title_, actions, this);
  column->addWidget(bar_);
  if (maxBodyWidth > 0) {
    column->addWidget(new DesktopConstrained(body, maxBodyWidth, this), 1);
  } else {
    body->setParent(this);
    column->addWidget(body, 1);
  }
}

void PageSkeleton::setActions(const QList<QWidget*>& actions) {
  auto* bar = new AppShellPageBar(router_, title_, actions, this);
  // The cast holds because the constructor installs a QVBoxLayout.
  auto* column = static_cast<QVBoxLayout*>(layout());
  // The caller owns the layout item handed back; deleting it leaves the old bar itself alive.
  if (QLayoutItem* old = column->replaceWidget(bar_, bar)) delete old;
  // Deferred, as a button in the old bar may be the sender being handled.
  bar_->deleteLater();
  bar_ = bar;
}

}  // namespace morvia
