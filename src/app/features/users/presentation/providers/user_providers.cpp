#include "features/users/presentation/providers/user_providers.h"

#include "core/providers/future_steps.h"
#include "core/session/api_clients.h"
#include "features/users/data/user_grpc_datasource.h"

namespace morvia {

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

const Provider<UserRepository> userRepositoryProvider{
    [](Scope& s) -> std::shared_ptr<UserRepository> { return s.read(userGrpcDatasourceProvider); },
    "userRepositoryProvider"};

const Provider<UserListNotifier> userListProvider{
    [](Scope& s) {
      std::shared_ptr<UserRepository> repository = s.read(userRepositoryProvider);
      return std::make_shared<UserListNotifier>(s.read(sessionProvider), [repository] { return repository->listUsers(); });
    },
    "userListProvider"};

const Provider<RoleListNotifier> roleListProvider{
    [](Scope& s) {
      std::shared_ptr<UserRepository> repository = s.read(userRepositoryProvider);
      return std::make_shared<RoleListNotifier>(s.read(sessionProvider), [repository] { return repository->listRoles(); });
    },
    "roleListProvider"};

const Provider<UserCrudNotifier> userCrudProvider{
    [](Scope& s) { return std::make_shared<UserCrudNotifier>(s.read(userRepositoryProvider), s.read(userListProvider)); },
    "userCrudProvider"};

const Provider<RoleCrudNotifier> roleCrudProvider{
    [](Scope& s) { return std::make_shared<RoleCrudNotifier>(s.read(userRepositoryProvider), s.read(roleListProvider)); },
    "roleCrudProvider"};

}  // namespace morvia
