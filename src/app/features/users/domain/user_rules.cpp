/*
 * Pure functions over their arguments that filter the lists, word the count line and check the two
 * forms. The checks only return messages and leave it to the caller to show them or stop the save:
 * an empty string in UserFormErrors, or no value from the optional ones, means the input passed.
 */
#include "features/users/domain/user_rules.h"
#include "core/utils/number_text.h"

namespace morvia {

QList<UserEntity> filterUsers(const QList<UserEntity>& users, const QString& query) {
  // The query is not trimmed, so a single space finds only entries that contain one.
  const QString q = query.toLower();
  if (q.isEmpty()) return users;
  QList<UserEntity> found;
  for (const UserEntity& u : users)
    if (u.name.toLower().contains(q) || u.email.toLower().contains(q) || u.roleName.toLower().contains(q))
      found.append(u);
  return found;
}

QList<RoleEntity> filterRoles(const QList<RoleEntity>& roles, const QString& query) {
  const QString q = query.toLower();
  if (q.isEmpty()) return roles;
  QList<RoleEntity> found;
  for (const RoleEntity& r : roles)
    if (r.name.toLower().contains(q) || r.description.toLower().contains(q)) found.append(r);
  return found;
}

QString listCountLine(qsizetype matches, qsizetype total, const QString& query, const QString& one,
                      const QString& many) {
  // The noun follows the total, not the matches: one match among three gives "1 de 3 usuarios".
  if (query.isEmpty()) return countText(total, one, many);
  return countNumber(matches) + QStringLiteral(" de ") + countText(total, one, many);
}

QString userBadgeLetter(const QString& name) { return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(); }

UserFormErrors checkUserForm(const UserFormInput& input) {
  const QString required = QStringLiteral("Requerido");
  UserFormErrors e;
  if (input.name.trimmed().isEmpty()) e.name = required;
  if (input.email.trimmed().isEmpty()) e.email = required;
  if (input.roleId.isEmpty() && (input.rolesListed || !input.isEdit)) e.role = QStringLiteral("Selecciona un rol");
  if (!input.isEdit) {
    // The password is not trimmed, and the repetition is compared only once there is one: an empty
    // password with a filled repetition reports "Requerido" alone.
    if (input.password.isEmpty()) e.password = required;
    else if (input.confirmation != input.password) e.confirmation = QStringLiteral("Las contraseñas no coinciden");
  }
  return e;
}

std::optional<QString> otpCodeError(const QString& code) {
  if (code.trimmed().size() != 6) return QStringLiteral("Escribe los 6 dígitos del código");
  return std::nullopt;
}

std::optional<QString> newPasswordError(const QString& password) {
  if (password.size() < 8) return QStringLiteral("Usa al menos 8 caracteres");
  return std::nullopt;
}

std::optional<QString> repeatedPasswordError(const QString& password, const QString& repeated) {
  // Two empty strings pass here; it is the length check that refuses them.
  if (repeated != password) return QStringLiteral("Las contraseñas no coinciden");
  return std::nullopt;
}

}  // namespace morvia
