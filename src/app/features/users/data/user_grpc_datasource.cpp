/*
 * Carries the user, role and password operations to the user service. Each method fills a protobuf
 * request from domain values, sends it through a client made for that call and gives mappedCall()
 * two functions: one for failures and one that converts the answer. Nothing is cached between
 * calls, so a caller that needs fresh data after a change has to list again.
 */
#include "features/users/data/user_grpc_datasource.h"

#include "core/grpc/clients/user_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/mapped_list.h"
#include "core/session/api_clients.h"
#include "core/utils/wire_text.h"
#include "features/users/domain/user_exception.h"
#include "platform/background_pool.h"

namespace morvia {

namespace {

// Every text received in these answers goes through this one helper, so a change in how wire text
// is treated belongs here.
QString text(const std::string& s) { return cappedFromWire(s); }

UserEntity toUserEntity(const user::UserItem& u) {
  // The values go by position and most of them are texts, so two swapped neighbours would still
  // compile. Store ids are a repeated field and are appended one by one afterwards.
  UserEntity e{text(u.id()), text(u.name()), text(u.email()), text(u.role_id()), text(u.role_name()), u.active(), {}};
  for (const auto& s : u.store_ids()) e.storeIds.append(text(s));
  return e;
}

RoleEntity toRoleEntity(const user::RoleItem& r) {
  RoleEntity e{text(r.id()), text(r.name()), text(r.description()), r.active(), {}};
  // A permission is a pair of module and operation; a role without any keeps an empty list.
  for (const auto& p : r.permissions()) e.permissions.append(PermissionEntity{text(p.module()), text(p.operation())});
  return e;
}

// A template because the create and update requests are separate generated types: both offer
// add_permissions(), but through no common base class.
template <class Request>
void fillPermissions(Request& request, const QList<PermissionEntity>& permissions) {
  for (const auto& p : permissions) {
    // The new entry belongs to the request, so it is filled in place and must not be deleted here.
    auto* out = request.add_permissions();
    out->set_module(p.module.toStdString());
    out->set_operation(p.operation.toStdString());
  }
}

}  // namespace

// Passes backgroundPool() along with the list conversion, as listRoles() does; the methods with
// short answers leave it out.
Future<QList<UserEntity>> UserGrpcDatasource::listUsers() const {
  return mappedCall(clients_->make<UserServiceClient>().listUsers({}), &throwUserFailure, [](const user::ListUsersResponse& answer) {
    return mappedList<UserEntity>(answer.users(), toUserEntity);
  }, backgroundPool());
}

// Finishes with the id the service gives the new user. The request has no active flag here;
// updateUser() sends that one. toStdString() yields UTF-8, the encoding protobuf requires for
// string fields.
Future<QString> UserGrpcDatasource::createUser(const NewUser& user) const {
  user::CreateUserRequest request;
  request.set_name(user.name.toStdString());
  request.set_email(user.email.toStdString());
  request.set_password(user.password.toStdString());
  request.set_role_id(user.roleId.toStdString());
  for (const auto& s : user.storeIds) request.add_store_ids(s.toStdString());
  return mappedCall(clients_->make<UserServiceClient>().createUser(request), &throwUserFailure,
                [](const user::CreateUserResponse& answer) { return text(answer.id()); });
}

// The role travels by its id alone, so a changed roleName in `user` has no effect on the request.
// An empty storeIds list adds no entries, and a repeated field does not tell "empty" from "not
// set".
Future<void> UserGrpcDatasource::updateUser(const UserEntity& user) const {
  user::UpdateUserRequest request;
  request.set_id(user.id.toStdString());
  request.set_name(user.name.toStdString());
  request.set_email(user.email.toStdString());
  request.set_role_id(user.roleId.toStdString());
  request.set_active(user.active);
  for (const auto& s : user.storeIds) request.add_store_ids(s.toStdString());
  // The answer's content is not used; the empty function just turns success into a finished
  // future.
  return mappedCall(clients_->make<UserServiceClient>().updateUser(request), &throwUserFailure, [](const user::UpdateUserResponse&) {});
}

// The text returned is the masked e-mail address from the answer, not a password. This method has
// its own failure function, while the others here share throwUserFailure.
Future<QString> UserGrpcDatasource::resetUserPassword(const QString& userId) const {
  user::ResetUserPasswordRequest request;
  request.set_user_id(userId.toStdString());
  return mappedCall(
      clients_->make<UserServiceClient>().resetUserPassword(request), &throwPasswordResetFailure,
      [](const user::ResetUserPasswordResponse& answer) { return text(answer.masked_email()); });
}

// The request is empty and names no user. Both times in the result are in seconds, passed on as
// the service reports them.
Future<PasswordOtpEntity> UserGrpcDatasource::requestPasswordOtp() const {
  return mappedCall(clients_->make<UserServiceClient>().requestPasswordOtp({}), &throwUserFailure,
                [](const user::RequestPasswordOtpResponse& answer) {
                  return PasswordOtpEntity{text(answer.masked_email()), answer.expires_in_seconds(),
                                           answer.resend_in_seconds()};
                });
}

// Both parameters are texts, with the new password first and the code second, so swapped arguments
// would compile. As in requestPasswordOtp(), no user id is sent.
Future<void> UserGrpcDatasource::changePasswordWithOtp(const QString& newPassword, const QString& code) const {
  user::ChangePasswordWithOtpRequest request;
  request.set_otp_code(code.toStdString());
  request.set_new_password(newPassword.toStdString());
  return mappedCall(clients_->make<UserServiceClient>().changePasswordWithOtp(request), &throwUserFailure,
                [](const user::ChangePasswordWithOtpResponse&) {});
}

// Each role arrives with its permissions already converted, so no second call is needed for them.
Future<QList<RoleEntity>> UserGrpcDatasource::listRoles() const {
  return mappedCall(clients_->make<UserServiceClient>().listRoles({}), &throwUserFailure, [](const user::ListRolesResponse& answer) {
    return mappedList<RoleEntity>(answer.roles(), toRoleEntity);
  }, backgroundPool());
}

// role.id is not sent; the id of the new role comes from the answer.
Future<QString> UserGrpcDatasource::createRole(const RoleEntity& role) const {
  user::CreateRoleRequest request;
  request.set_name(role.name.toStdString());
  request.set_description(role.description.toStdString());
  fillPermissions(request, role.permissions);
  return mappedCall(clients_->make<UserServiceClient>().createRole(request), &throwUserFailure,
                [](const user::CreateRoleResponse& answer) { return text(answer.id()); });
}

// The id selects the role. Name, description and permissions go out as they stand in `role`,
// unchanged ones included, because nothing is compared with earlier values.
Future<void> UserGrpcDatasource::updateRole(const RoleEntity& role) const {
  user::UpdateRoleRequest request;
  request.set_id(role.id.toStdString());
  request.set_name(role.name.toStdString());
  request.set_description(role.description.toStdString());
  fillPermissions(request, role.permissions);
  return mappedCall(clients_->make<UserServiceClient>().updateRole(request), &throwUserFailure, [](const user::UpdateRoleResponse&) {});
}

}  // namespace morvia
