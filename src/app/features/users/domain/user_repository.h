#pragma once
// What the users screens ask of the server. The real one is UserGrpcDatasource.
#include "features/users/domain/user_entities.h"
#include "platform/future.h"

#include <QtCore/QFuture>

namespace morvia {

// A user to create: the password goes out exactly as typed.
struct NewUser {
  QString name;
  QString email;
  QString password;
  QString roleId;
  QStringList storeIds;
};

class UserRepository {
 public:
  virtual ~UserRepository() = default;
  [[nodiscard]] virtual Future<QList<UserEntity>> listUsers() const = 0;
  // The new user's id.
  [[nodiscard]] virtual Future<QString> createUser(const NewUser& user) const = 0;
  // Sends id, name, e-mail, role id, active flag and stores; the role name is not sent.
  [[nodiscard]] virtual Future<void> updateUser(const UserEntity& user) const = 0;
  // The masked e-mail the provisional password went to.
  [[nodiscard]] virtual Future<QString> resetUserPassword(const QString& userId) const = 0;
  // Sends a code to the signed-in user's e-mail.
  [[nodiscard]] virtual Future<PasswordOtpEntity> requestPasswordOtp() const = 0;
  [[nodiscard]] virtual Future<void> changePasswordWithOtp(const QString& newPassword, const QString& code) const = 0;
  [[nodiscard]] virtual Future<QList<RoleEntity>> listRoles() const = 0;
  // The new role's id; the active flag is not sent.
  [[nodiscard]] virtual Future<QString> createRole(const RoleEntity& role) const = 0;
  [[nodiscard]] virtual Future<void> updateRole(const RoleEntity& role) const = 0;
};

}  // namespace morvia
