/*
 * Declares the users module to the app as data: one call returns its routes, its module entry, its
 * two menu sections and its home card. The names in quotes tie these parts to code elsewhere, so a
 * change here has to be matched there.
 */
#pragma once
// The users module: people and roles, and the home card.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap usersFeatureMap() {
  // Each page id, such as "UserFormPage.edit", has to equal a key that registerUsersFeature adds,
  // and the ":id" part is what its recordRoute reads as "id".
  return {
      {
          sectionRoute("/users", "UsersPage", "Usuarios", "users", "Personas", "users.people"),
          sectionRoute("/users/roles", "RolesPage", "Usuarios", "users", "Roles", "users.roles"),
          pageRoute("/users/new", "UserFormPage", "Nuevo usuario", "users.people"),
          pageRoute("/users/roles/new", "RoleFormPage", "Nuevo rol", "users.roles"),
          pageRoute("/users/roles/:id", "RoleFormPage.edit", "Rol", "users.roles"),
          pageRoute("/users/:id", "UserFormPage.edit", "Usuario", "users.people"),
      },
      {moduleDecl("users", "Usuarios", 60)},
      {
          sectionDecl("users", 10,
                      moduleSection("Personas", "people", "/users", "users.people", "Quién entra al sistema")),
          sectionDecl("users", 20,
                      moduleSection("Roles", "admin_panel_settings", "/users/roles", "users.roles",
                                    "Qué puede hacer cada uno")),
      },
      {homeCard("users", "manage_accounts", "Usuarios", "Personas y roles", "/users", HomeGroup::Administration, 60,
                CardLanding::ModuleSections)},
  };
}

}  // namespace morvia
