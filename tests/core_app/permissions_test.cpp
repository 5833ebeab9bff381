/*
 * Pins down the permission rules from key sets up to navigation: how keys are normalised, when a
 * module or section is allowed, how the modules, sections and cards of several features merge into
 * one ordered map, and where a refused route is sent. The early tests use hand-made key sets, one
 * builds its own feature maps, and the rest run against the program's own catalogue. An empty key
 * set means unrestricted throughout, so the tests that deny something grant some other key.
 */
#include "core/permissions/app_map.h"
#include "core/permissions/module_catalog.h"
#include "core/permissions/module_permissions.h"
#include "core/permissions/route_permissions.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvia {
namespace {

ModulePermissions perms(const QStringList& keys) { return ModulePermissions::fromKeys(keys); }

using test::namedInOrder;

TEST(ModulePermissionsTest, KeysAreTrimmedLowerCasedAndEmptiesDropped) {
  const auto p = perms({QStringLiteral(" Catalog "), QStringLiteral("catalog.Products"), QString(), QStringLiteral("  ")});
  EXPECT_EQ(p.keys(), (QSet<QString>{QStringLiteral("catalog"), QStringLiteral("catalog.products")}));
  // Blank keys are dropped before the set is judged, so a list of nothing but blanks counts as
  // empty and opens everything.
  EXPECT_TRUE(perms({QString(), QStringLiteral(" ")}).isUnrestricted());
  EXPECT_TRUE(p.allows(QStringLiteral("CATALOG.PRODUCTS")));
}

// A module key alone opens all its sections. Once a section of that module is named, only named
// sections stay open: with catalog and catalog.stock, catalog.products is refused. A section key
// without its module grants nothing, and an empty set allows even keys the catalogue does not
// know.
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

// Because the full list comes back when no section is allowed, the filter's result is for showing
// tabs and is no proof of access: a user with only sales still gets every catalog section here.
TEST(ModulePermissionsTest, FilterSectionsNeverLeavesAModuleEmpty) {
  const auto sections = moduleSections(QStringLiteral("catalog"));
  const auto stockOnly = perms({QStringLiteral("catalog"), QStringLiteral("catalog.stock")}).filterSections(sections);
  ASSERT_EQ(stockOnly.size(), 1);
  EXPECT_EQ(stockOnly.first().route, QStringLiteral("/catalog/stock"));
  // None allowed: the list itself, so the module page still has its tabs.
  EXPECT_EQ(perms({QStringLiteral("sales")}).filterSections(sections), sections);
  EXPECT_EQ(perms({}).filterSections(sections), sections);
}

TEST(ModulePermissionsTest, CanonicalKeysDropSectionsOfModulesNotGranted) {
  // Dropping the orphan leaves an empty set, which would mean unrestricted if it were fed back in
  // as a user's permissions.
  EXPECT_TRUE(canonicalizePermissionKeys({QStringLiteral("catalog.stock")}).isEmpty());
  EXPECT_EQ(canonicalizePermissionKeys({QStringLiteral("catalog"), QStringLiteral("catalog.stock"), QStringLiteral("sales.reports")}),
            (QSet<QString>{QStringLiteral("catalog"), QStringLiteral("catalog.stock")}));
  // The module is the part before the dot; a key without a dot is its own module.
  EXPECT_EQ(permissionModuleOf(QStringLiteral("settings.payment_kinds")), QStringLiteral("settings"));
  EXPECT_EQ(permissionModuleOf(QStringLiteral("pos")), QStringLiteral("pos"));
}

TEST(ModuleCatalogTest, KnownKeysListEachModuleBeforeItsSections) {
  const QStringList keys = allKnownPermissionKeys();
  const QStringList named{"pos", "catalog", "catalog.products", "catalog.stock", "settings", "settings.peripherals"};
  EXPECT_EQ(namedInOrder(keys, named), named);
  EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "each key once";
  // Counts the keys that are not sections; a total equal to the number of modules means that no
  // module key is missing or extra.
  int modules = 0;
  for (const auto& k : keys) modules += isSectionPermission(k) ? 0 : 1;
  EXPECT_EQ(modules, appModules().size());
  // Every module's key comes before its sections' keys, and every section key of the
  // catalogue guards its own route.
  for (const ModuleDef& m : appModules()) {
    const auto moduleAt = keys.indexOf(m.key);
    // indexOf gives -1 for a missing key, and any section found would then pass the "greater than"
    // check below, so the module's presence is asserted first.
    ASSERT_GE(moduleAt, 0) << m.key.toStdString();
    for (const ModuleSection& s : m.sections) {
      EXPECT_GT(keys.indexOf(s.permissionKey), moduleAt) << s.permissionKey.toStdString();
      EXPECT_EQ(permissionForRoute(s.route), s.permissionKey) << s.route.toStdString();
    }
  }
  // The catalogue lookup is exact, unlike allows(), which accepts a key in any case.
  EXPECT_FALSE(moduleDefFor(QStringLiteral("Catalog")).has_value());
  EXPECT_TRUE(moduleDefFor(QStringLiteral("pos"))->sections.isEmpty());
}

// Modules and sections come from several features, listed in whatever order the build
// gathers them: the menu follows the declared order, never the features' order.
TEST(ModuleCatalogTest, ModulesAndSectionsOfSeveralFeaturesKeepTheirMenuOrder) {
  const FeatureMap products{
      {sectionRoute("/catalog", "CatalogPage", "Productos", "catalog", "Catálogo", "catalog.products")},
      {moduleDecl("catalog", "Productos", 20)},
      {sectionDecl("catalog", 10, moduleSection("Catálogo", "inventory_2", "/catalog", "catalog.products", "")),
       sectionDecl("catalog", 20, moduleSection("Servicios", "design_services", "/catalog/services", "catalog.services", ""))},
      {homeCard("catalog", "inventory_2", "Productos", "", "/catalog", HomeGroup::Operations, 20)},
  };
  // Declares no module of its own; its sections join catalog by key. Their orders 40 and 15
  // interleave with the 10 and 20 of the products feature, giving /catalog (10), /catalog/prices
  // (15), /catalog/services (20) and /catalog/stock (40).
  const FeatureMap stock{
      {sectionRoute("/catalog/stock", "StockPage", "Productos", "catalog", "Stock", "catalog.stock")},
      {},
      {sectionDecl("catalog", 40, moduleSection("Stock", "warehouse", "/catalog/stock", "catalog.stock", "")),
       sectionDecl("catalog", 15, moduleSection("Precios", "sell", "/catalog/prices", "catalog.prices", ""))},
      {},
  };
  const FeatureMap sale{
      {pageRoute("/pos", "PosEntryPage", "Punto de Venta", "pos")},
      {moduleDecl("pos", "Punto de Venta", 10)},
      {},
      {homeCard("pos", "point_of_sale", "Punto de Venta", "", "/pos", HomeGroup::Operations, 10)},
  };
  // The sections are listed as 20 then 10 and the cards as 1000 then 70, so the order numbers must
  // also decide within a single feature. The dev card has no module of that name and still has to
  // appear.
  const FeatureMap settings{
      {},
      {moduleDecl("settings", "Configuración", 70)},
      {sectionDecl("settings", 20, moduleSection("SII", "receipt_long", "/settings/sii", "settings.sii", ""), "Documentos"),
       sectionDecl("settings", 10, moduleSection("Compañía", "business", "/settings", "settings.company", ""), "General")},
      {homeCard("dev", "developer_mode", "Dev Tools", "", "/dev", HomeGroup::Administration, 1000, CardLanding::Route, true),
       homeCard("settings", "settings", "Configuración", "", "/settings", HomeGroup::Administration, 70)},
  };
  QList<const FeatureMap*> order{&products, &stock, &sale, &settings};
  // next_permutation stops after the last arrangement in sorted order, so it only visits all of
  // them when it starts from the first. Permuting pointers also spares FeatureMap a comparison
  // operator.
  std::sort(order.begin(), order.end());
  int permutations = 0;
  do {
    QList<FeatureMap> parts;
    for (const FeatureMap* part : order) parts.append(*part);
    const AppMap map = gatherAppMap(parts);
    QStringList modules, sections, cards;
    for (const ModuleDef& m : map.modules) {
      modules.append(m.key);
      for (const ModuleSection& s : m.sections) sections.append(s.route);
    }
    for (const HomeCardDecl& c : map.cards) cards.append(c.key);
    EXPECT_EQ(modules, (QStringList{"pos", "catalog", "settings"}));
    EXPECT_EQ(sections, (QStringList{"/catalog", "/catalog/prices", "/catalog/services", "/catalog/stock", "/settings",
                                     "/settings/sii"}));
    // Index 2 is settings and index 1 its section with order 20, /settings/sii; the group name
    // must travel with the section when the order changes. value() returns a default when the
    // index is out of range, so a short list fails the check instead of crashing.
    EXPECT_EQ(map.modules.value(2).sections.value(1).group, QStringLiteral("Documentos"));
    EXPECT_EQ(cards, (QStringList{"pos", "catalog", "settings", "dev"}));
    EXPECT_EQ(map.permissionOf.value("/catalog/stock"), QStringLiteral("catalog.stock"));
    ++permutations;
  } while (std::next_permutation(order.begin(), order.end()));
  // Four distinct pointers have 4! = 24 arrangements; a lower count would mean that some orders
  // were not tried.
  EXPECT_EQ(permutations, 24);
}

// The program's own map: the modules in their menu order, each with its sections from
// every feature that adds one, in order.
TEST(ModuleCatalogTest, TheProgramsModulesListTheirSectionsInMenuOrder) {
  QStringList modules;
  for (const ModuleDef& m : appModules()) modules.append(m.key);
  const QStringList namedModules{"pos", "catalog", "sales", "purchases", "commitments", "users", "settings"};
  EXPECT_EQ(namedInOrder(modules, namedModules), namedModules);
  const auto routesOf = [](const QString& module) {
    QStringList routes;
    for (const ModuleSection& s : moduleSections(module)) routes.append(s.route);
    return routes;
  };
  const auto expectSections = [&](const QString& module, const QStringList& named) {
    EXPECT_EQ(namedInOrder(routesOf(module), named), named) << module.toStdString();
  };
  expectSections("catalog", {"/catalog", "/catalog/services", "/catalog/prices", "/catalog/stock", "/catalog/counts",
                             "/catalog/movements"});
  expectSections("sales", {"/sales", "/sales/customers", "/sales/promotions"});
  expectSections("settings", {"/settings", "/settings/preferences", "/settings/stores", "/settings/terminals",
                              "/settings/notifications", "/settings/sii", "/settings/payment-kinds",
                              "/settings/peripherals"});
  // Collects each group name the first time it turns up, so the list shows the order in which the
  // groups appear in the menu. Sections without a group count as an empty name.
  QStringList groups;
  for (const ModuleSection& s : moduleSections("settings"))
    if (!groups.contains(s.group.value_or(QString()))) groups.append(s.group.value_or(QString()));
  const QStringList namedGroups{"General", "Documentos electrónicos", "Punto de venta"};
  EXPECT_EQ(namedInOrder(groups, namedGroups), namedGroups);
}

// One row of the redirect table. The pattern is the route's template and the location the concrete
// path, such as /catalog/prices/:id and /catalog/prices/7. An empty expected value means that the
// route opens without a redirect, and the name is printed when the row fails.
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
  // With catalog and catalog.stock, /catalog is not the named section, so the user is sent to
  // /catalog/stock. With settings and a section nobody declares, the fallback is the first
  // section, /settings; a user already there would be redirected to the same page, so that row
  // expects /home instead. Routes that are open or unknown stay reachable whatever the keys, and
  // /categories asks only for the module.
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

// A refused section leads to a permitted section of the same module, here /sales/customers in
// place of sales.reports. Home is the answer when there is no such place: pos has no sections,
// users does not grant the catalog module, and mystery is granted but unknown to the catalogue.
TEST(RoutePermissionsTest, FallbackRoutes) {
  EXPECT_EQ(permissionFallbackRoute(perms({QStringLiteral("sales"), QStringLiteral("sales.customers")}), QStringLiteral("sales.reports")),
            QStringLiteral("/sales/customers"));
  EXPECT_EQ(permissionFallbackRoute(perms({QStringLiteral("pos")}), QStringLiteral("pos")), QStringLiteral("/home"));
  EXPECT_EQ(permissionFallbackRoute(perms({QStringLiteral("users")}), QStringLiteral("catalog.products")), QStringLiteral("/home"));
  EXPECT_EQ(permissionFallbackRoute(perms({QStringLiteral("mystery")}), QStringLiteral("mystery.page")), QStringLiteral("/home"));
}

}  // namespace
}  // namespace morvia
