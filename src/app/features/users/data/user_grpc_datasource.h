#pragma once
// The user service of the server: users, roles and password codes of the session's
// organisation (the server reads it from the token). A refused call becomes the
// UserException of its status; other failures pass through unchanged. Arguments go out
// as given: the screens trim and check them.
#include "features/users/domain/user_exception.h"
#include "features/users/domain/user_repository.h"
#include "platform/future.h"

#include <memory>

namespace morvia {

class ApiClients;

class UserGrpcDatasource : public UserRepository {
 public:
  explicit UserGrpcDatasource(std::shared_ptr<const ApiClients> clients) : clients_(std::move(clients)) {}

  [[nodiscard]] Future<QList<UserEntity>> listUsers() const override;
  [[nodiscard]] Future<QString> createUser(const NewUser& user) const override;
  [[nodiscard]] Future<void> updateUser(const UserEntity& user) const override;
  [[nodiscard]] Future<QString> resetUserPassword(const QString& userId) const override;
  [[nodiscard]] Future<PasswordOtpEntity> requestPasswordOtp() const override;
  [[nodiscard]] Future<void> changePasswordWithOtp(const QString& newPassword, const QString& code) const override;
  [[nodiscard]] Future<QList<RoleEntity>> listRoles() const override;
  [[nodiscard]] Future<QString> createRole(const RoleEntity& role) const override;
  [[nodiscard]] Future<void> updateRole(const RoleEntity& role) const override;

 private:
  std::shared_ptr<const ApiClients> clients_;
};

}  // namespace morvia
