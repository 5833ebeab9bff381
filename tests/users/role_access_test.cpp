// The role editor's choice of modules and pages as plain values, the card summary, and
// the user form's and password form's checks.
#include "features/users/domain/role_access.h"
#include "features/users/domain/user_rules.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia::test {
namespace {

// Checks the rules behind the user and role screens without any widget. The role tests load
// permission keys into a RoleAccess, edit it as the editor would, and compare the flat list it
// gives back for saving, with keysOf turning that list into plain keys. The remaining tests call
// free functions for the card summary, search, count lines and form checks, where an empty error
// means that the input is accepted.
QList<PermissionEntity> perms(const QStringList& keys, const QString& operation = QStringLiteral("view")) {
  QList<PermissionEntity> out;
  for (const QString& k : keys) out.append({k, operation});
  return out;
}

// Reduces permissions to their module keys in order, and checks on the way that each one carries
// the operation "view". The check does not stop the test, so the key comparison still runs after a
// mismatch.
QStringList keysOf(const QList<PermissionEntity>& permissions) {
  QStringList keys;
  for (const auto& p : permissions) {
    EXPECT_EQ(p.operation, "view");
    keys.append(p.module);
  }
  return keys;
}

TEST(RoleAccessTest, LoadsKeysTheWayTheEditorShowsThemAndSavesThemFlat) {
  struct Case {
    const char* what;
    QStringList stored;
    QStringList saved;
  };
  // In the second row the keys are trimmed and lowered, the blank one goes, and "sales" is moved
  // ahead of its page: catalog, sales, sales.reports. In the fourth row "Reports2.X " and
  // "reports2.x" become the same key, which is saved once.
  const Case cases[] = {
      {"a module with one page", {"sales", "sales.customers"}, {"sales", "sales.customers"}},
      {"blanks and capitals", {"  CATALOG ", "", "Sales.Reports ", "sales"}, {"catalog", "sales", "sales.reports"}},
      {"a page without its module is dropped", {"catalog.products", "pos"}, {"pos"}},
      {"unknown modules go back after the catalogue's", {"Reports2.X ", "pos", "reports2.x"}, {"pos", "reports2.x"}},
      {"an unknown page of a known module is dropped", {"catalog", "catalog.nothing"}, {"catalog"}},
      {"catalogue order wins over stored order", {"users", "pos", "catalog"}, {"pos", "catalog", "users"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The keys are loaded with "edit" while keysOf expects "view", so this also proves that the
    // stored operation is not carried over.
    EXPECT_EQ(keysOf(RoleAccess(perms(c.stored, QStringLiteral("edit"))).permissionsToSave()), c.saved);
  }

  const RoleAccess loaded(perms({"sales", "sales.customers"}));
  EXPECT_TRUE(loaded.isOn("sales"));
  EXPECT_TRUE(loaded.isPartial("sales"));
  EXPECT_EQ(loaded.grantedSections("sales"), QStringList{"sales.customers"});
  // A page key alone leaves its module off when loading; ticking a page in the editor does the
  // opposite and turns the module on.
  const RoleAccess pageOnly(perms({"catalog.products"}));
  EXPECT_FALSE(pageOnly.isOn("catalog"));
}

TEST(RoleAccessTest, EditingModulesAndPages) {
  RoleAccess access;
  // A new RoleAccess starts with each module of the catalogue off.
  for (const ModuleDef& m : access.catalogue()) EXPECT_FALSE(access.isOn(m.key));

  // On: the whole module, sent as its key alone.
  access.switchModule("sales", true);
  EXPECT_EQ(keysOf(access.permissionsToSave()), QStringList{"sales"});

  // "Solo algunas" grants the first page at once, so the module is never left invalid.
  access.choosePartial("sales", true);
  EXPECT_FALSE(access.isInvalid("sales"));
  access.tickSection("sales.promotions", true);
  // Two keys come before any order of ticking: the module first, then "sales.reports", which
  // choosePartial granted, then the page ticked by hand.
  EXPECT_EQ(keysOf(access.permissionsToSave()), (QStringList{"sales", "sales.reports", "sales.promotions"}));

  // Unticking the last page leaves it invalid until a page or "Todas las páginas".
  access.tickSection("sales.reports", false);
  access.tickSection("sales.promotions", false);
  EXPECT_TRUE(access.isInvalid("sales"));
  EXPECT_TRUE(access.hasInvalid());
  access.tickSection("sales.customers", true);
  EXPECT_FALSE(access.hasInvalid());
  // Brings back the invalid state on purpose, so that the next call shows the other way out: going
  // back to all pages.
  access.tickSection("sales.customers", false);
  access.choosePartial("sales", false);
  EXPECT_FALSE(access.hasInvalid());
  EXPECT_TRUE(access.grantedSections("sales").isEmpty());

  // Off and on again: all pages, nothing ticked.
  access.choosePartial("sales", true);
  // Switching off forgets the partial choice and its page; otherwise the module would come back
  // restricted.
  access.switchModule("sales", false);
  access.switchModule("sales", true);
  EXPECT_FALSE(access.isPartial("sales"));
  EXPECT_TRUE(access.grantedSections("sales").isEmpty());

  // Ticking a page of a module that is off turns the module on.
  access.tickSection("catalog.stock", true);
  EXPECT_TRUE(access.isOn("catalog"));

  // A module without pages has no partial choice to make.
  access.switchModule("pos", true);
  // The request is ignored for such a module. If it were accepted, there would be no page to tick
  // and the module would stay invalid.
  access.choosePartial("pos", true);
  EXPECT_FALSE(access.isInvalid("pos"));
}

TEST(RoleAccessTest, ARoleWithNoModuleIsRefusedBecauseThatMeansFullAccess) {
  RoleAccess none;
  // saveRefusal() holds the message when saving is refused and is empty when the role may be
  // saved.
  EXPECT_EQ(none.saveRefusal(), QStringLiteral("Elige al menos un módulo."));
  // A loaded role with full access opens with every module off: saving it as it stands
  // would be refused, not silently kept.
  EXPECT_TRUE(RoleAccess(perms({})).saveRefusal());
  RoleAccess all;
  for (const ModuleDef& m : all.catalogue()) all.switchModule(m.key, true);
  EXPECT_FALSE(all.saveRefusal());
  // Whole modules are sent as one key each, without their pages, so the two sizes are equal.
  EXPECT_EQ(all.permissionsToSave().size(), all.catalogue().size());
  RoleAccess one;
  one.switchModule("pos", true);
  EXPECT_FALSE(one.saveRefusal());
}

TEST(RoleAccessTest, CardSummary) {
  // Keys without a dot count as modules and dotted keys as pages: the last row has four keys, two
  // of each. The page part is left out when there are none, and an empty list reads as all
  // modules.
  const std::pair<QStringList, const char*> cases[] = {
      {{}, "Todos los módulos"},
      {{"sales", "sales.customers"}, "1 módulo · 1 página"},
      {{"pos", "catalog"}, "2 módulos"},
      {{"catalog", "catalog.products", "catalog.stock", "sales"}, "2 módulos · 2 páginas"},
  };
  for (const auto& [keys, text] : cases)
    EXPECT_EQ(roleAccessSummary(RoleEntity{"r", "R", "", true, perms(keys)}), QString::fromUtf8(text));
}

TEST(UserRulesTest, SearchAndCountLines) {
  const QList<UserEntity> users{{"1", "Ana Pérez", "ana@x.cl", "r1", "Cajero", true, {}},
                                {"2", "Bruno", "b@x.cl", "r2", "Gerente", true, {}}};
  EXPECT_EQ(filterUsers(users, "GERENTE").size(), 1);  // the role name alone finds it
  // An empty search keeps the whole list.
  EXPECT_EQ(filterUsers(users, "").size(), 2);
  // Both e-mail addresses contain this text and neither name nor role does, so the address is
  // searched too.
  EXPECT_EQ(filterUsers(users, "x.cl").size(), 2);
  const QList<RoleEntity> roles{{"r1", "Caja", "Vende y cobra", true, {}}, {"r2", "Gerente", "", true, {}}};
  // The word appears only in the description "Vende y cobra", and in another case, so the search
  // covers descriptions and ignores case.
  EXPECT_EQ(filterRoles(roles, "COBRA").size(), 1);
  // With a search text the line reads "shown de total", and without one just the total. The noun
  // follows the total, not the matches: 1 of 2 gives "roles", 1 of 1 gives "rol".
  EXPECT_EQ(listCountLine(1, 2, "cobra", "rol", "roles"), "1 de 2 roles");
  EXPECT_EQ(listCountLine(2, 2, "", "usuario", "usuarios"), "2 usuarios");
  EXPECT_EQ(listCountLine(1, 1, "", "usuario", "usuarios"), "1 usuario");
  EXPECT_EQ(listCountLine(1, 1, "ana", "rol", "roles"), "1 de 1 rol");
  // Thousands are grouped with a dot, and no match is still counted as 0.
  EXPECT_EQ(listCountLine(0, 1000, "x", "usuario", "usuarios"), "0 de 1.000 usuarios");
  // An empty name has no first letter and gets a question mark; the next line shows that letters
  // beyond ASCII are raised to capitals as well.
  EXPECT_EQ(userBadgeLetter(""), "?");
  EXPECT_EQ(userBadgeLetter("ñandú"), "Ñ");
}

TEST(UserRulesTest, UserFormChecks) {
  struct Case {
    const char* what;
    UserFormInput input;
    UserFormErrors expected;
  };
  const QString req = QStringLiteral("Requerido");
  const QString role = QStringLiteral("Selecciona un rol");
  const QString mismatch = QStringLiteral("Las contraseñas no coinciden");
  // The input reads: editing or new, name, e-mail, role, whether roles could be listed, password,
  // confirmation. The errors follow as name, e-mail, role, password, confirmation. Two empty
  // passwords give only "Requerido" because they match each other, while "secreto" against an
  // empty confirmation gives the mismatch. An edited user may leave both empty.
  const Case cases[] = {
      {"a complete new user", {false, "Ana", "a@x.cl", "r1", true, " 1 ", " 1 "}, {}},
      {"blank name and e-mail", {false, "  ", " ", "r1", true, "x", "x"}, {req, req, {}, {}, {}}},
      {"both passwords empty", {false, "Ana", "a@x.cl", "r1", true, "", ""}, {{}, {}, {}, req, {}}},
      {"empty confirmation", {false, "Ana", "a@x.cl", "r1", true, "secreto", ""}, {{}, {}, {}, {}, mismatch}},
      {"no role chosen", {true, "Ana", "a@x.cl", "", true, "", ""}, {{}, {}, role, {}, {}}},
      {"an edited user keeps its role while roles cannot be listed", {true, "Ana", "a@x.cl", "", false, "", ""}, {}},
      {"a new user needs a role even then", {false, "Ana", "a@x.cl", "", false, "p", "p"}, {{}, {}, role, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UserFormErrors e = checkUserForm(c.input);
    // Compared field by field, so a failure names the field, and the trace names the case.
    EXPECT_EQ(e.name, c.expected.name);
    EXPECT_EQ(e.email, c.expected.email);
    EXPECT_EQ(e.role, c.expected.role);
    EXPECT_EQ(e.password, c.expected.password);
    EXPECT_EQ(e.confirmation, c.expected.confirmation);
  }
}

TEST(UserRulesTest, PasswordFormChecks) {
  // These functions return a message when they refuse and nothing when they accept: five digits
  // are refused, six pass.
  EXPECT_TRUE(otpCodeError("12345"));
  EXPECT_FALSE(otpCodeError("123456"));
  // Seven characters, one below the minimum of eight.
  EXPECT_EQ(newPasswordError("1234567"), QStringLiteral("Usa al menos 8 caracteres"));
  EXPECT_FALSE(newPasswordError("        "));  // eight blanks: the server decides
  // The two differ in the last letter alone, so the whole text has to be compared.
  EXPECT_EQ(repeatedPasswordError("abcdefgh", "abcdefgi"), QStringLiteral("Las contraseñas no coinciden"));
  EXPECT_FALSE(repeatedPasswordError("abcdefgh", "abcdefgh"));
}

}  // namespace
}  // namespace morvia::test
