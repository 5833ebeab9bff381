#include "features/users/users_registration.h"

#include "core/router/app_router.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/discard_guard.h"
#include "core/widgets/record_route_page.h"
#include "features/users/domain/user_repository.h"
#include "features/users/presentation/pages/role_pages.h"
#include "features/users/presentation/pages/user_pages.h"
#include "features/users/presentation/providers/user_providers.h"
#include "platform/future.h"

namespace morvia {

namespace {

// A form shown as a page goes back when it closes: to the page below, or to its list
// when it was opened by its address alone.
std::function<void(bool)> popOnClose(Scope& s, QString list) {
  std::weak_ptr<AppRouter> router = s.read(routerProvider);
  return [router, list = std::move(list)](bool) {
    auto r = router.lock();
    if (!r) return;
    if (r->canPop()) r->pop();
    else r->go(list);
  };
}

const QString kUserListRoute = QStringLiteral("/users");
const QString kRoleListRoute = QStringLiteral("/users/roles");

// A user or a role by its address: the one the navigation carries, else the one of the
// server's list with that id; its form once found, which goes back when it closes.
template <class T>
QWidget* recordRoute(Scope& s, const RouteMatch& match, RecordRoutePage::Texts texts,
                     std::function<Future<QList<T>>()> list,
                     std::function<QWidget*(const T& record, QWidget* parent)> form, const QString& listRoute) {
  const QString id = match.param(QStringLiteral("id"));
  std::optional<T> carried;
  if (match.extra.canConvert<T>() && match.extra.value<T>().id == id) carried = match.extra.value<T>();
  auto* page = RecordRoutePage::create<T>(
      std::move(texts),
      [carried, id, list = std::move(list)](QObject* context) -> Future<std::optional<T>> {
        if (carried) return readyFuture(carried);
        return thenOnUi(list(), context, [id](const QList<T>& all) -> std::optional<T> {
          for (const T& record : all)
            if (record.id == id) return record;
          return std::nullopt;
        });
      },
      std::move(form));
  const auto close = popOnClose(s, listRoute);
  QObject::connect(page, &RecordRoutePage::closeRequested, page, [close] { close(false); });
  return page;
}

// A form opened by its address: what was typed is never left by Escape or × without
// asking (in a dialog, the dialog asks).
template <class Form>
Form* guarded(Form* form) {
  watchPageForDiscard(form);
  return form;
}

}  // namespace

void registerUsersFeature(Scope&, PageRegistry& pages) {
  pages.add(QStringLiteral("UsersPage"), [](Scope& s, const RouteMatch&) { return new UsersPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("RolesPage"), [](Scope& s, const RouteMatch&) { return new RolesPage(s, *s.read(routerProvider)); });
  pages.add(QStringLiteral("UserFormPage"),
            [](Scope& s, const RouteMatch&) -> QWidget* {
              return guarded(new UserFormPage(s, std::nullopt, popOnClose(s, kUserListRoute)));
            });
  pages.add(QStringLiteral("RoleFormPage"),
            [](Scope& s, const RouteMatch&) -> QWidget* {
              return guarded(new RoleFormPage(s, std::nullopt, popOnClose(s, kRoleListRoute)));
            });
  pages.add(QStringLiteral("UserFormPage.edit"), [](Scope& s, const RouteMatch& match) {
    std::shared_ptr<UserRepository> users = s.read(userRepositoryProvider);
    return recordRoute<UserEntity>(
        s, match,
        {QStringLiteral("Usuario"), QStringLiteral("Usuario no encontrado."),
         QStringLiteral("No se pudo cargar el usuario.")},
        [users] { return users->listUsers(); },
        [&s](const UserEntity& user, QWidget* parent) -> QWidget* {
          return guarded(new UserFormPage(s, user, popOnClose(s, kUserListRoute), parent));
        },
        kUserListRoute);
  });
  pages.add(QStringLiteral("RoleFormPage.edit"), [](Scope& s, const RouteMatch& match) {
    std::shared_ptr<UserRepository> users = s.read(userRepositoryProvider);
    return recordRoute<RoleEntity>(
        s, match,
        {QStringLiteral("Rol"), QStringLiteral("Rol no encontrado."), QStringLiteral("No se pudo cargar el rol.")},
        [users] { return users->listRoles(); },
        [&s](const RoleEntity& role, QWidget* parent) -> QWidget* {
          return guarded(new RoleFormPage(s, role, popOnClose(s, kRoleListRoute), parent));
        },
        kRoleListRoute);
  });
}

}  // namespace morvia
