/*
 * Frames the page of a module route with that module's menu. moduleFrame finds the module of the
 * route and wraps the page in a ModuleShell, which passes AppShell the destinations left after the
 * permission filter. The full section list stays in sections_, so a change of permissions filters
 * it afresh and an entry hidden earlier can come back.
 */
#include "core/widgets/app_shell/module_shell.h"

#include "core/permissions/module_permissions_provider.h"
#include "core/router/router_provider.h"
#include "core/widgets/app_shell/app_shell.h"

#include <QtWidgets/QVBoxLayout>

namespace morvia {

ModuleShell::ModuleShell(Scope& scope, AppRouter& router, QString title, QList<ModuleSection> sections,
                         QString currentRoute, QWidget* child, QWidget* parent)
    : QWidget(parent), permissions_(scope.read(modulePermissionsProvider)), sections_(std::move(sections)) {
  setObjectName(QStringLiteral("ModuleShell"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // destinations() reads permissions_ and sections_, so both must be set before this call; the
  // initializer list does that.
  shell_ = new AppShell(router, std::move(title), destinations(), std::move(currentRoute), child, this);
  layout->addWidget(shell_);
  connect(permissions_.get(), &NotifierBase::changed, this, [this] { shell_->setDestinations(destinations()); });
}

void ModuleShell::showPage(QWidget* page, QString currentRoute) { shell_->setChild(page, std::move(currentRoute)); }

QList<AppShellDestination> ModuleShell::destinationsFor(const QList<ModuleSection>& kept) {
  QList<AppShellDestination> result;
  for (const ModuleSection& s : kept) result.append(AppShellDestination{s.label, s.icon, s.route, s.group});
  return result;
}

QList<AppShellDestination> ModuleShell::destinations() const {
  // filterSections keeps the whole list when the user may see none of it, so a module
  // with sections always has at least one entry.
  return destinationsFor(permissions_->state().filterSections(sections_));
}

// With no route, no frame wanted or an unknown module key, the caller gets its own page back. A
// new shell has no parent yet, so the caller must give it one.
QWidget* moduleFrame(Scope& scope, const RouteMatch& match, QWidget* page) {
  if (!match.route || match.route->frame == RouteFrame::None) return page;
  const auto module = moduleDefFor(match.route->moduleKey);
  if (!module) return page;
  auto* shell = new ModuleShell(scope, *scope.read(routerProvider), match.route->frameTitle, module->sections,
                                match.matchedLocation, page);
  // moduleKey() reads this property back; without it the shell would report an empty key.
  shell->setProperty("moduleKey", match.route->moduleKey);
  return shell;
}

}  // namespace morvia
