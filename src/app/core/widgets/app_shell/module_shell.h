#pragma once
// The shell of a back-office module ("Productos", "Ventas", ...): its sections that the
// user's permissions keep become the menu entries. A user who keeps one section sees
// the module without a menu.
#include "core/permissions/module_catalog.h"
#include "core/providers/scope.h"

#include <QtWidgets/QWidget>

#include <memory>

namespace morvia {

class AppRouter;
class AppShell;
class ModulePermissionsNotifier;
struct AppShellDestination;
struct RouteMatch;

class ModuleShell : public QWidget {
  Q_OBJECT
 public:
  ModuleShell(Scope& scope, AppRouter& router, QString title, QList<ModuleSection> sections, QString currentRoute,
              QWidget* child, QWidget* parent = nullptr);

  AppShell* shell() const { return shell_; }
  // The module key the frame was built for (the router keeps the frame while the user
  // moves between this module's sections).
  QString moduleKey() const { return property("moduleKey").toString(); }
  // Another section's page inside the same frame.
  void showPage(QWidget* page, QString currentRoute);

  // The kept sections as menu entries, in order, each under its section's group.
  static QList<AppShellDestination> destinationsFor(const QList<ModuleSection>& kept);

 private:
  QList<AppShellDestination> destinations() const;

  std::shared_ptr<ModulePermissionsNotifier> permissions_;
  QList<ModuleSection> sections_;
  AppShell* shell_ = nullptr;
};

// The frame the root view puts around the page of a route that lives in a module: the
// module's shell, titled and with the sections of the route's module as its menu (the
// settings pages use the same frame, titled "Configuración"). A route outside any module
// keeps its page as it is.
QWidget* moduleFrame(Scope& scope, const RouteMatch& match, QWidget* page);

}  // namespace morvia
