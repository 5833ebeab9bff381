#pragma once
// The rules of the users screens that need no widget: list search, count lines, the
// user form's checks and the password-change form's checks.
#include "features/users/domain/user_entities.h"

#include <optional>

namespace morvia {

// Users whose name, e-mail or role name holds the query, ignoring case, in their order.
QList<UserEntity> filterUsers(const QList<UserEntity>& users, const QString& query);
// Roles whose name or description holds the query, ignoring case, in their order.
QList<RoleEntity> filterRoles(const QList<RoleEntity>& roles, const QString& query);
// "<total> <noun>" with an empty query, else "<matches> de <total> <noun>"; the noun is
// `one` for a total of 1 ("1 usuario"), else `many`.
QString listCountLine(qsizetype matches, qsizetype total, const QString& query, const QString& one,
                      const QString& many);
// The badge letter: the name's first character in upper case, "?" without a name.
QString userBadgeLetter(const QString& name);

// What the user form holds when a save is attempted.
struct UserFormInput {
  bool isEdit = false;
  QString name;
  QString email;
  QString roleId;          // empty: no role chosen
  bool rolesListed = true;  // the role drop-down is shown (roles loaded)
  QString password;         // new user only
  QString confirmation;
};

// One message per field that fails, empty where it passes.
struct UserFormErrors {
  QString name;
  QString email;
  QString role;
  QString password;
  QString confirmation;
  bool any() const {
    return !name.isEmpty() || !email.isEmpty() || !role.isEmpty() || !password.isEmpty() || !confirmation.isEmpty();
  }
};

// Name and e-mail are required after trimming; a role is required, except that an
// edited user keeps the role it has while the roles cannot be listed (a new user
// cannot be saved without one then); a new user's password is required as typed and
// must be repeated exactly.
UserFormErrors checkUserForm(const UserFormInput& input);

// The password-change form: six digits, at least eight characters, the same twice.
std::optional<QString> otpCodeError(const QString& code);
std::optional<QString> newPasswordError(const QString& password);
std::optional<QString> repeatedPasswordError(const QString& password, const QString& repeated);

}  // namespace morvia
