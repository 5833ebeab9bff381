#pragma once
// How the users screens reach the server, and the lists they share. The lists follow
// the session's organisation (empty without one, no call made) and are fetched again on
// reload(); the two notifiers reload them after a successful create or update.
#include "core/providers/scope.h"
#include "features/device/presentation/providers/loaded_value_notifier.h"
#include "features/users/domain/user_repository.h"
#include "platform/future.h"

#include <QtCore/QObject>

#include <memory>

namespace morvia {

class UserGrpcDatasource;

using UserListNotifier = LoadedValueNotifier<QList<UserEntity>>;
using RoleListNotifier = LoadedValueNotifier<QList<RoleEntity>>;

// Creates and edits users, sends provisional passwords and password codes. A failure
// reaches the caller unchanged and then nothing is reloaded.
class UserCrudNotifier : public QObject {
 public:
  UserCrudNotifier(std::shared_ptr<UserRepository> repository, std::weak_ptr<UserListNotifier> users)
      : repository_(std::move(repository)), users_(std::move(users)) {}

  // The new user's id.
  [[nodiscard]] Future<QString> createUser(const NewUser& user);
  [[nodiscard]] Future<void> updateUser(const UserEntity& user);
  // The masked e-mail; the list is not reloaded.
  [[nodiscard]] Future<QString> resetUserPassword(const QString& userId) { return repository_->resetUserPassword(userId); }

 private:
  void reloadUsers();

  std::shared_ptr<UserRepository> repository_;
  std::weak_ptr<UserListNotifier> users_;
};

class RoleCrudNotifier : public QObject {
 public:
  RoleCrudNotifier(std::shared_ptr<UserRepository> repository, std::weak_ptr<RoleListNotifier> roles)
      : repository_(std::move(repository)), roles_(std::move(roles)) {}

  // The new role's id.
  [[nodiscard]] Future<QString> createRole(const RoleEntity& role);
  [[nodiscard]] Future<void> updateRole(const RoleEntity& role);

 private:
  void reloadRoles();

  std::shared_ptr<UserRepository> repository_;
  std::weak_ptr<RoleListNotifier> roles_;
};

// The user service client, one for the process; each call builds its own stub on the
// channel current at that moment.
extern const Provider<UserGrpcDatasource> userGrpcDatasourceProvider;
// What the screens call: the client above unless a test overrides it.
extern const Provider<UserRepository> userRepositoryProvider;
extern const Provider<UserListNotifier> userListProvider;
extern const Provider<RoleListNotifier> roleListProvider;
extern const Provider<UserCrudNotifier> userCrudProvider;
extern const Provider<RoleCrudNotifier> roleCrudProvider;

}  // namespace morvia
