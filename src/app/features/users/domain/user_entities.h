#pragma once
// The organisation's users and roles as the server's user service holds them, and the
// answer to a request for a password-change code. Nothing here is stored locally.
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace morvia {

// A user of the organisation. The e-mail is also the login; an empty role id or role
// name means the user has no role.
struct UserEntity {
  QString id;
  QString name;
  QString email;
  QString roleId;
  QString roleName;
  bool active = true;
  QStringList storeIds;  // in the server's order
  bool operator==(const UserEntity&) const = default;
};

// One permission of a role: `module` holds a permission key ("catalog" or
// "catalog.products"); roles read from the server keep the operation it sent.
struct PermissionEntity {
  QString module;
  QString operation;
  bool operator==(const PermissionEntity&) const = default;
};

struct RoleEntity {
  QString id;
  QString name;
  QString description;
  bool active = true;
  QList<PermissionEntity> permissions;  // in the server's order
  bool operator==(const RoleEntity&) const = default;
};

// Where a password-change code went and how long it holds.
struct PasswordOtpEntity {
  QString maskedEmail;
  int expiresInSeconds = 0;
  int resendInSeconds = 0;
  bool operator==(const PasswordOtpEntity&) const = default;
};

}  // namespace morvia

// The record a navigation to "/users/:id" or "/users/roles/:id" may carry.
Q_DECLARE_METATYPE(morvia::UserEntity)
Q_DECLARE_METATYPE(morvia::RoleEntity)
