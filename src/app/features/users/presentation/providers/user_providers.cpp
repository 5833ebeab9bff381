/*
 * Connects the users screens to the repository and supplies the lists they share. A create or
 * update goes to the repository, and its success starts a reload of the matching list before the
 * result is passed on. Each list load first checks the session's module keys and gives an empty
 * list, without calling the repository, when none of the accepted ones is allowed. The crud
 * notifiers refer to the lists weakly and do not keep them alive.
 */
#include "features/users/presentation/providers/user_providers.h"

#include "core/providers/future_steps.h"
#include "core/permissions/module_permissions.h"
#include "core/session/api_clients.h"
#include "platform/ready_future.h"
#include "features/users/data/user_grpc_datasource.h"

namespace morvia {

// The reload is started but not awaited, so the id can reach the caller before the fresh list has
// arrived.
Future<QString> UserCrudNotifier::createUser(const NewUser& user) {
  return thenOnUi(repository_->createUser(user), this, [this](QString id) {
    reloadUsers();
    return id;
  });
}

Future<void> UserCrudNotifier::updateUser(const UserEntity& user) {
  return thenOnUi(repository_->updateUser(user), this, [this] { reloadUsers(); });
}

void UserCrudNotifier::reloadUsers() {
  // lock() gives null once the list is gone; there is then nothing to refresh, and the update
  // still counts as done.
  if (auto users = users_.lock()) users->reload();
}

Future<QString> RoleCrudNotifier::createRole(const RoleEntity& role) {
  return thenOnUi(repository_->createRole(role), this, [this](QString id) {
    reloadRoles();
    return id;
  });
}

Future<void> RoleCrudNotifier::updateRole(const RoleEntity& role) {
  return thenOnUi(repository_->updateRole(role), this, [this] { reloadRoles(); });
}

void RoleCrudNotifier::reloadRoles() {
  if (auto roles = roles_.lock()) roles->reload();
}

const Provider<UserGrpcDatasource> userGrpcDatasourceProvider{
    [](Scope& s) { return std::make_shared<UserGrpcDatasource>(s.read(apiClientsProvider)); },
    "userGrpcDatasourceProvider"};

// The lists and both crud notifiers read this provider, so overriding it replaces the service for
// all of them.
const Provider<UserRepository> userRepositoryProvider{
    [](Scope& s) -> std::shared_ptr<UserRepository> { return s.read(userGrpcDatasourceProvider); },
    "userRepositoryProvider"};

namespace {

// Whether the signed-in user's role lets them see a list: the lists live as long as the
// process and follow every new session, and the server refuses them to other roles.
bool sessionAllows(const std::weak_ptr<SessionNotifier>& session, std::initializer_list<const char*> keys) {
  const auto notifier = session.lock();
  // A notifier that is gone and a session that is absent are treated alike: both count as having
  // no keys.
  const auto current = notifier ? notifier->session() : std::nullopt;
  const ModulePermissions permissions = ModulePermissions::fromKeys(current ? current->modules : QStringList());
  // One allowed key is enough.
  for (const char* key : keys)
    if (permissions.allows(QString::fromLatin1(key))) return true;
  return false;
}

}  // namespace

const Provider<UserListNotifier> userListProvider{
    [](Scope& s) {
      std::shared_ptr<UserRepository> repository = s.read(userRepositoryProvider);
      std::shared_ptr<SessionNotifier> session = s.read(sessionProvider);
      // The loader holds the session weakly and looks at it on every load, so a changed role
      // counts from the next load on.
      return std::make_shared<UserListNotifier>(session, [repository, weak = std::weak_ptr(session)] {
        if (!sessionAllows(weak, {"users.people"})) return readyFuture(QList<UserEntity>{});
        return repository->listUsers();
      });
    },
    "userListProvider"};

// The roles are also what the user form offers.
const Provider<RoleListNotifier> roleListProvider{
    [](Scope& s) {
      std::shared_ptr<UserRepository> repository = s.read(userRepositoryProvider);
      std::shared_ptr<SessionNotifier> session = s.read(sessionProvider);
      return std::make_shared<RoleListNotifier>(session, [repository, weak = std::weak_ptr(session)] {
        // A role with only "users.people" still gets the roles, because the user form needs them;
        // with neither key the list is empty.
        if (!sessionAllows(weak, {"users.people", "users.roles"})) return readyFuture(QList<RoleEntity>{});
        return repository->listRoles();
      });
    },
    "roleListProvider"};

// Gets the same list notifier the users page reads, so a save in the form refreshes the cards on
// that page.
const Provider<UserCrudNotifier> userCrudProvider{
    [](Scope& s) { return std::make_shared<UserCrudNotifier>(s.read(userRepositoryProvider), s.read(userListProvider)); },
    "userCrudProvider"};

const Provider<RoleCrudNotifier> roleCrudProvider{
    [](Scope& s) { return std::make_shared<RoleCrudNotifier>(s.read(userRepositoryProvider), s.read(roleListProvider)); },
    "roleCrudProvider"};

}  // namespace morvia
