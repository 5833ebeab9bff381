#include "core/permissions/module_catalog.h"
#include "core/permissions/module_permissions.h"
#include "core/permissions/route_permissions.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

namespace morvia {
namespace {

ModulePermissions perms(const QStringList& keys) { return ModulePermissions::fromKeys(keys); }

TEST(ModulePermissionsTest, KeysAreTrimmedLowerCasedAndEmptiesDropped) {
  const auto p = perms({QStringLiteral(" Catalog "), QStringLiteral("catalog.Products"), QString(), QStringLiteral("  ")});
  EXPECT_EQ(p.keys(), (QSet<QString>{QStringLiteral("catalog"), QStringLiteral("catalog.products")}));
  EXPECT_TRUE(perms({QString(), QStringLiteral(" ")}).isUnrestricted());
  EXPECT_TRUE(p.allows(QStringLiteral("CATALOG.PRODUCTS")));
}

TEST(ModulePermissionsTest, SectionsFollowTheModuleAndTheNamedSections) {
  const auto moduleOnly = perms({QStringLiteral("catalog")});
  EXPECT_TRUE(moduleOnly.allowsSection(QStringLiteral("catalog.stock")));
  EXPECT_FALSE(moduleOnly.allowsModule(QStringLiteral("pos")));

  const auto named = perms({QStringLiteral("catalog"), QStringLiteral("catalog.stock")});
  EXPECT_TRUE(named.allowsSection(QStringLiteral("catalog.stock")));
  EXPECT_FALSE(named.allowsSection(QStringLiteral("catalog.products")));
  EXPECT_EQ(named.markedSectionsOf(QStringLiteral("catalog")), QSet<QString>{QStringLiteral("catalog.stock")});

  const auto orphan = perms({QStringLiteral("catalog.stock")});
  EXPECT_FALSE(orphan.allowsSection(QStringLiteral("catalog.stock")));

  const auto none = perms({});
  EXPECT_TRUE(none.isUnrestricted());
  EXPECT_TRUE(none.allows(QStringLiteral("pos")));
  EXPECT_TRUE(none.allows(QStringLiteral("anything.at_all")));
}

TEST(ModulePermissionsTest, FilterSectionsNeverLeavesAModuleEmpty) {
  const auto sections = productsModuleSections();
  const auto stockOnly = perms({QStringLiteral("catalog"), QStringLiteral("catalog.stock")}).filterSections(sections);
  ASSERT_EQ(stockOnly.size(), 1);
  EXPECT_EQ(stockOnly.first().route, QStringLiteral("/catalog/stock"));
  // None allowed: the list itself, so the module page still has its tabs.
  EXPECT_EQ(perms({QStringLiteral("sales")}).filterSections(sections), sections);
  EXPECT_EQ(perms({}).filterSections(sections), sections);
}

TEST(ModulePermissionsTest, CanonicalKeysDropSectionsOfModulesNotGranted) {
  EXPECT_TRUE(canonicalizePermissionKeys({QStringLiteral("catalog.stock")}).isEmpty());
  EXPECT_EQ(canonicalizePermissionKeys({QStringLiteral("catalog"), QStringLiteral("catalog.stock"), QStringLiteral("sales.reports")}),
            (QSet<QString>{QStringLiteral("catalog"), QStringLiteral("catalog.stock")}));
  EXPECT_EQ(permissionModuleOf(QStringLiteral("settings.payment_kinds")), QStringLiteral("settings"));
  EXPECT_EQ(permissionModuleOf(QStringLiteral("pos")), QStringLiteral("pos"));
}

TEST(ModuleCatalogTest, KnownKeysListEachModuleBeforeItsSections) {
  const QStringList keys = allKnownPermissionKeys();
  ASSERT_EQ(keys.size(), 30);
  EXPECT_EQ(keys.mid(0, 3), (QStringList{QStringLiteral("pos"), QStringLiteral("catalog"), QStringLiteral("catalog.products")}));
  EXPECT_EQ(keys.last(), QStringLiteral("settings.peripherals"));
  int modules = 0;
  for (const auto& k : keys) modules += isSectionPermission(k) ? 0 : 1;
  EXPECT_EQ(modules, 7);
  // Every section key of the catalogue guards its own route.
  for (const ModuleDef& m : appModules())
    for (const ModuleSection& s : m.sections) EXPECT_EQ(permissionForRoute(s.route), s.permissionKey) << s.route.toStdString();
  EXPECT_FALSE(moduleDefFor(QStringLiteral("Catalog")).has_value());
  EXPECT_TRUE(moduleDefFor(QStringLiteral("pos"))->sections.isEmpty());
}

struct RedirectCase {
  const char* name;
  QStringList keys;
  QString pattern;
  QString location;
  std::optional<QString> expected;
};

TEST(RoutePermissionsTest, RedirectTable) {
  const QString catalog = QStringLiteral("catalog");
  const QString stock = QStringLiteral("catalog.stock");
  const QString settings = QStringLiteral("settings");
  const QString unknownSection = QStringLiteral("settings.nonexistent");
  const std::optional<QString> allowed;
  const std::vector<RedirectCase> cases = {
      {"unrestricted opens pos", {}, "/pos", "/pos", allowed},
      {"module alone opens every section", {catalog}, "/catalog/prices/:id", "/catalog/prices/7", allowed},
      {"module alone opens categories", {catalog}, "/categories", "/categories", allowed},
      {"named section sends to it", {catalog, stock}, "/catalog", "/catalog", QStringLiteral("/catalog/stock")},
      {"named section itself", {catalog, stock}, "/catalog/stock", "/catalog/stock", allowed},
      {"categories need only the module", {catalog, stock}, "/categories", "/categories", allowed},
      {"section without module goes home", {stock}, "/catalog/stock", "/catalog/stock", QStringLiteral("/home")},
      {"section without module, categories", {stock}, "/categories", "/categories", QStringLiteral("/home")},
      {"product detail stays open", {stock}, "/catalog/:id", "/catalog/abc", allowed},
      {"pos not granted goes home", {QStringLiteral("sales")}, "/pos", "/pos", QStringLiteral("/home")},
      {"cash routes follow pos", {QStringLiteral("sales")}, "/cash/close", "/cash/close", QStringLiteral("/home")},
      {"fallback equal to location goes home", {settings, unknownSection}, "/settings", "/settings", QStringLiteral("/home")},
      {"unknown section falls back to the first", {settings, unknownSection}, "/settings/stores", "/settings/stores", QStringLiteral("/settings")},
      {"open routes stay open", {QStringLiteral("sales")}, "/dev/db/table", "/dev/db/table", allowed},
      {"unknown pattern is open", {QStringLiteral("sales")}, "/nowhere", "/nowhere", allowed},
      {"empty pattern is open", {QStringLiteral("sales")}, "", "", allowed},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(permissionRedirect(perms(c.keys), c.pattern, c.location), c.expected) << c.name;
  }
}

TEST(RoutePermissionsTest, FallbackRoutes) {
  EXPECT_EQ(permissionFallbackRoute(perms({QStringLiteral("sales"), QStringLiteral("sales.customers")}), QStringLiteral("sales.reports")),
            QStringLiteral("/sales/customers"));
  EXPECT_EQ(permissionFallbackRoute(perms({QStringLiteral("pos")}), QStringLiteral("pos")), QStringLiteral("/home"));
  EXPECT_EQ(permissionFallbackRoute(perms({QStringLiteral("users")}), QStringLiteral("catalog.products")), QStringLiteral("/home"));
  EXPECT_EQ(permissionFallbackRoute(perms({QStringLiteral("mystery")}), QStringLiteral("mystery.page")), QStringLiteral("/home"));
}

}  // namespace
}  // namespace morvia
