/*
 * Checks route matching, redirect rules and the router's page stack against the application's real
 * route table, plus one small made-up table. A location is first matched to a route and its
 * parameters, then the redirect rules either let it stay or name another location, and the router
 * applies that result to its stack. The router tests hand over a callback that reads local
 * variables by reference, so a test changes the session by assigning those variables and then
 * calling the router again. Nothing moves until that call. Table-driven cases print the location
 * or pattern on failure.
 */
#include "core/permissions/app_map.h"
#include "core/permissions/route_permissions.h"
#include "core/router/app_router.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace morvia;

namespace {
// Matches against the real table for tests that expect a hit. A miss is recorded with EXPECT
// because GoogleTest's ASSERT macros need a function returning void; the default match then lets
// the caller go on, so a caller that follows the route pointer must check it first.
RouteMatch at(const QString& location) {
  auto m = matchLocation(appRoutes(), location);
  EXPECT_TRUE(m.has_value()) << location.toStdString();
  return m.value_or(RouteMatch{});
}
}  // namespace

// If a parameter won over a fixed name, "/catalog/new" would open the detail page with id "new"
// instead of the product form.
TEST(RouteTable, FixedPathsWinOverParametersDeclaredAfterThem) {
  const struct {
    const char* location;
    const char* page;
    const char* param;
  } cases[] = {
      {"/catalog/new", "ProductFormPage", ""},
      {"/catalog/p-17", "ProductDetailLoader", "p-17"},
      {"/users/new", "UserFormPage", ""},
      {"/users/roles/new", "RoleFormPage", ""},
      {"/users/roles/r1", "RoleFormPage.edit", "r1"},
      {"/users/u9", "UserFormPage.edit", "u9"},
      {"/catalog/counts/c-1", "StockCountPage", ""},
      {"/catalog/services/new", "ServiceFormPage", ""},
  };
  for (const auto& c : cases) {
    const auto m = at(c.location);
    // This stops the test before the next line follows a null pointer, which is what a failed
    // match in at() may leave here.
    ASSERT_NE(m.route, nullptr);
    EXPECT_EQ(m.route->pageId, QString::fromLatin1(c.page)) << c.location;
    if (*c.param) {
      // The parameter rows use one of two names: "p-17" is stored under "id", while a stock count
      // would be under "countId". A row with an empty param skips this check.
      EXPECT_EQ(m.params.value(m.params.contains("id") ? "id" : "countId"), c.param);
    }
  }
  EXPECT_EQ(at("/catalog/counts/c-1").param("countId"), "c-1");
  // An unknown path gives no match at all, so callers can tell it from a matched route.
  EXPECT_FALSE(matchLocation(appRoutes(), "/nowhere").has_value());
}

TEST(RouteTable, RoutesOfSeveralFeaturesGiveOneTableInAnyOrder) {
  const auto route = [](const char* pattern, const char* pageId) {
    return RouteDef{QString::fromLatin1(pattern), QString::fromLatin1(pageId)};
  };
  // Three features' routes that overlap: a parameter beside fixed names, at the last
  // segment and at a middle one.
  const QList<RouteDef> detail{route("/catalog/:id", "Detail"), route("/catalog/:id/history", "DetailHistory")};
  const QList<RouteDef> catalog{route("/catalog/new", "Form"), route("/catalog", "List")};
  const QList<RouteDef> stock{route("/catalog/stock/history", "StockHistory"), route("/catalog/counts/:countId", "Count")};
  // Orders the parts by their first pattern, so each part must hold at least one route and the
  // first patterns must differ. A tie would make two arrangements equal and lower the number of
  // permutations.
  const auto byFirstPattern = [](const QList<RouteDef>& a, const QList<RouteDef>& b) {
    return a.first().pattern < b.first().pattern;
  };
  // Joins pattern and page into one string per route, such as "/catalog/new Form", so comparing
  // two lists checks the order of the routes as well as the page each one opens.
  const auto patternsOf = [](const QList<RouteDef>& routes) {
    QStringList patterns;
    for (const RouteDef& r : routes) patterns.append(r.pattern + QLatin1Char(' ') + r.pageId);
    return patterns;
  };
  QList<QList<RouteDef>> parts{detail, catalog, stock};
  // next_permutation goes through all arrangements only when it starts from the smallest one. Here
  // that is ":id", "new", "stock", since ':' sorts before the letters.
  std::sort(parts.begin(), parts.end(), byFirstPattern);
  const QStringList first = patternsOf(gatherRoutes(parts));
  ASSERT_EQ(first.size(), 6);
  const struct {
    const char* location;
    const char* page;
  } cases[] = {
      {"/catalog/new", "Form"},
      {"/catalog/p-1", "Detail"},
      {"/catalog", "List"},
      {"/catalog/stock/history", "StockHistory"},
      {"/catalog/p-1/history", "DetailHistory"},
      {"/catalog/counts/c-1", "Count"},
  };
  int orders = 0;
  do {
    const QList<RouteDef> table = gatherRoutes(parts);
    EXPECT_EQ(patternsOf(table), first);
    // Also matched as given, unsorted: the fixed segment wins whatever comes first.
    QList<RouteDef> gathered;
    for (const auto& part : parts) gathered.append(part);
    // The const alias gives both pointers in the loop below the same type; the address of the
    // non-const list would not deduce with that of the const table.
    const QList<RouteDef>& unsorted = gathered;
    for (const QList<RouteDef>* routes : {&table, &unsorted}) {
      for (const auto& c : cases) {
        // The match points at a route inside the table it searched, so both lists have to outlive
        // it. "/catalog/p-1/history" must get past "/catalog/stock/history" to reach
        // DetailHistory.
        const auto m = matchLocation(*routes, QString::fromLatin1(c.location));
        ASSERT_TRUE(m.has_value()) << c.location;
        EXPECT_EQ(m->route->pageId, QString::fromLatin1(c.page)) << c.location;
      }
    }
    ++orders;
  } while (std::next_permutation(parts.begin(), parts.end(), byFirstPattern));
  // Three distinct parts have 3! = 6 arrangements; a smaller count would mean that some orders
  // were never tried.
  EXPECT_EQ(orders, 6);
}

TEST(RouteTable, EveryRouteCarriesTheKeyThatGuardsIt) {
  const struct {
    const char* pattern;
    const char* permission;  // "" for an open route
  } cases[] = {
      {"/login", ""},
      {"/home", ""},
      {"/dev/db", ""},
      {"/dev/sii-cert", "settings.sii"},
      {"/cash/history", "pos"},
      {"/categories", "catalog"},
      {"/catalog/:id", ""},
      {"/catalog/new", "catalog.products"},
      {"/catalog/counts/:countId", "catalog.counts"},
      {"/catalog/prices/:id", "catalog.prices"},
      {"/sales/promotions", "sales.promotions"},
      {"/purchases/suppliers/:id", "purchases.suppliers"},
      {"/users/roles/new", "users.roles"},
      {"/settings/notifications", "settings.notifications"},
      {"/settings/payment-kinds", "settings.payment_kinds"},
  };
  for (const auto& c : cases) {
    // The pattern itself serves as the location: "/catalog/:id" matches its own route with ":id"
    // as the value. The check on the pattern below makes sure no other route took it before its
    // permission is compared.
    const auto m = matchLocation(appRoutes(), QString::fromLatin1(c.pattern));
    ASSERT_TRUE(m.has_value()) << c.pattern;
    EXPECT_EQ(m->route->pattern, QString::fromLatin1(c.pattern));
    EXPECT_EQ(permissionForRoute(m->route->pattern).value_or(QString()), QString::fromLatin1(c.permission)) << c.pattern;
  }
  // Adding or removing a route changes this total, a reminder to consider whether the new route
  // needs a row above.
  EXPECT_EQ(appRoutes().size(), 54);
}

TEST(RouteTable, StockFilterComesFromTheQueryUnchanged) {
  // The value is percent-decoded as UTF-8: %20 is a space and the two bytes %C3%AD are the single
  // letter "í".
  EXPECT_EQ(at("/catalog/stock?filter=bajo%20m%C3%ADnimo").queryParam("filter"), QString::fromUtf8("bajo mínimo"));
  EXPECT_EQ(at("/catalog/stock").queryParam("filter"), QString());
  // The query is left out of the matched location, so rules that compare paths see the same text
  // with or without a filter.
  EXPECT_EQ(at("/catalog/stock?filter=x").matchedLocation, "/catalog/stock");
}

// The rows fix which rule wins when several apply. While the session or device is loading the user
// stays put, even at the denied "/settings". Then comes sign-in, then enrolment: a signed-in user
// without enrolment goes from "/login" to "/device-setup", not to "/home". The permission rule
// decides only after those.
TEST(Redirect, FollowsTheOrderOfTheRules) {
  auto deny = [](const QString& pattern, const QString&) -> std::optional<QString> {
    if (pattern == "/settings") return QStringLiteral("/home");
    return std::nullopt;
  };
  const struct {
    bool sessionLoading, deviceLoading, signedIn, enrolled;
    const char* location;
    const char* expected;  // "" means stay
  } cases[] = {
      {true, false, false, false, "/settings", ""},
      {false, true, true, false, "/home", ""},
      {false, false, false, false, "/login", ""},
      {false, false, false, false, "/settings", "/login"},
      {false, false, false, true, "/pos", "/login"},
      {false, false, true, true, "/login", "/home"},
      {false, false, true, false, "/login", "/device-setup"},
      {false, false, true, false, "/pos", "/device-setup"},
      {false, false, true, false, "/device-setup", ""},
      {false, false, true, true, "/device-setup", ""},
      {false, false, true, true, "/settings", "/home"},
      {false, false, true, true, "/pos", ""},
  };
  for (const auto& c : cases) {
    // The fields are filled by position and four of them are bools, so swapping two would still
    // compile while testing another case.
    RedirectInputs in{c.sessionLoading, c.deviceLoading, c.signedIn, c.enrolled, deny};
    const auto result = appRedirect(in, at(c.location));
    EXPECT_EQ(result.value_or(QString()), QString::fromLatin1(c.expected)) << c.location;
  }
}

TEST(AppRouter, SignInThenRefreshMovesFromLoginAndSignOutReturnsThere) {
  RedirectInputs inputs{true, true, false, false, {}};
  // The callback returns the current value of the local variable each time it is asked. With both
  // loading flags set no redirect applies, so the router rests on its starting location.
  AppRouter router([&] { return inputs; });
  EXPECT_EQ(router.location(), "/login");

  // A signed-out user asking for /settings lands on /login ...
  inputs = RedirectInputs{false, false, false, false, {}};
  router.go("/settings");
  EXPECT_EQ(router.location(), "/login");
  // ... and after signing in lands on /home, not /settings.
  inputs.signedIn = true;
  inputs.enrolled = true;
  // Changing the inputs does not move the router; refresh runs the rules again on "/login", which
  // now leads a signed-in, enrolled user to "/home".
  router.refresh();
  EXPECT_EQ(router.location(), "/home");

  router.push("/catalog/new");
  EXPECT_TRUE(router.canPop());
  inputs.signedIn = false;  // the session was cleared
  router.refresh();
  EXPECT_EQ(router.location(), "/login");
  // Sign-out drops the whole stack, both "/home" and "/catalog/new"; otherwise going back from the
  // login page would reach pages of the ended session.
  EXPECT_FALSE(router.canPop());
}

TEST(AppRouter, ARedirectedPushKeepsThePagesUnderIt) {
  RedirectInputs inputs{false, false, true, true, {}};
  // "/sales/customers" is not allowed: the permission rules send it to "/sales".
  inputs.permissionRedirect = [](const QString& pattern, const QString&) -> std::optional<QString> {
    if (pattern == "/sales/customers") return QStringLiteral("/sales");
    if (pattern == "/purchases") return QStringLiteral("/home");
    return std::nullopt;
  };
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  router.push("/sales/customers");
  // The redirect target takes the place of the pushed page, not of the stack: "/home" stays below
  // and "/sales" goes on top.
  ASSERT_EQ(router.state().stack.size(), 2u);
  EXPECT_EQ(router.location(), "/sales");
  EXPECT_EQ(router.state().stack.first().location, "/home");
  router.pop();
  EXPECT_EQ(router.location(), "/home");

  // One sent back where the user already is adds nothing.
  router.push("/purchases");
  // The push was redirected to "/home", already on top, so a second copy would only make the user
  // go back twice.
  EXPECT_EQ(router.state().stack.size(), 1u);
  EXPECT_EQ(router.location(), "/home");

  // One that ends at sign-in (the session is gone) starts afresh.
  router.push("/catalog/new");
  inputs.signedIn = false;
  router.push("/sales");
  EXPECT_EQ(router.location(), "/login");
  EXPECT_FALSE(router.canPop());

  // A go still replaces everything.
  inputs.signedIn = true;
  router.go("/home");
  router.push("/catalog/new");
  router.go("/sales/customers");
  EXPECT_EQ(router.location(), "/sales");
  EXPECT_FALSE(router.canPop());
}

TEST(AppRouter, UnknownLocationsAndRedirectLoopsEndOnErrorPages) {
  RedirectInputs inputs{false, false, true, true, {}};
  int hops = 0;
  // From "/home" the rule leads to "/sales", then to "/purchases", then to "/sales" again, and
  // never settles. The router must give up by itself, and does so already while being constructed.
  inputs.permissionRedirect = [&](const QString&, const QString& location) -> std::optional<QString> {
    ++hops;
    return location == "/sales" ? QStringLiteral("/purchases") : QStringLiteral("/sales");
  };
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  EXPECT_EQ(router.state().error, RouterState::Error::RedirectLimit);

  // The looping rule has to go first, or "/pos" below would be sent round the same circle. A later
  // successful go also clears the error.
  inputs.permissionRedirect = {};
  router.go("/no-such-page");
  EXPECT_EQ(router.state().error, RouterState::Error::NotFound);
  router.go("/pos");
  EXPECT_EQ(router.state().error, RouterState::Error::None);
  EXPECT_EQ(router.location(), "/pos");
}

TEST(Redirect, DeveloperToolsStayLockedUntilUnlocked) {
  for (const bool unlocked : {false, true}) {
    // No permission rule is set, so the unlocked flag alone decides here, even for
    // "/dev/sii-cert", which also carries a permission key.
    RedirectInputs in{false, false, true, true, {}, unlocked};
    for (const char* location : {"/dev", "/dev/db", "/dev/db/table", "/dev/logs", "/dev/updates", "/dev/sii-cert"}) {
      const auto result = appRedirect(in, at(location));
      EXPECT_EQ(result.value_or(QString()), unlocked ? QString() : QStringLiteral("/home")) << location;
    }
    // Only "/dev" and below: the enrolment page shares its first letters.
    RedirectInputs enrolling{false, false, true, false, {}, unlocked};
    // A plain test for the prefix "/dev" would also catch "/device-setup" and keep a new device
    // from being enrolled while the tools are locked.
    EXPECT_FALSE(appRedirect(enrolling, at("/device-setup")).has_value());
    // Signed out still goes to sign-in first.
    RedirectInputs signedOut{false, false, false, true, {}, unlocked};
    EXPECT_EQ(appRedirect(signedOut, at("/dev")).value_or(QString()), "/login");
  }
}

namespace {
// Ways a hostile or careless route can spell a path: each must reach the same page
// and meet the same guards as the plain spelling.
QStringList spellingsOf(const QString& path) {
  const QString bare = path.mid(1);
  QString encoded = path;
  // Writes the first letter after the slash as two hex digits: "/dev" becomes "/%64ev", since 'd'
  // is 0x64. The first '%' stays literal and "%1" is filled in. The path needs at least one
  // character after its slash.
  encoded.replace(1, 1, QStringLiteral("%%1").arg(int(path.at(1).unicode()), 2, 16, QLatin1Char('0')));
  return {path,
          bare,
          path + QLatin1Char('/'),
          QLatin1Char('/') + path,
          QStringLiteral("./") + bare,
          QStringLiteral("/./") + bare,
          QStringLiteral("/nowhere/../") + bare,
          QStringLiteral("/../") + bare,
          encoded,
          encoded.mid(1),
          path + QStringLiteral("?x=1"),
          QString(path).replace(QLatin1Char('/'), QStringLiteral("//"))};
}
}  // namespace

TEST(Redirect, EverySpellingOfAGuardedRouteMeetsItsGuard) {
  int devRoutes = 0;
  for (const RouteDef& route : appRoutes()) {
    // A pattern with a parameter is not a concrete path, so its matched location could not be
    // compared with the pattern in a meaningful way.
    if (route.pattern.contains(QLatin1Char(':'))) continue;
    const bool dev = route.pattern == "/dev" || route.pattern.startsWith("/dev/");
    devRoutes += dev ? 1 : 0;
    for (const QString& spelling : spellingsOf(route.pattern)) {
      const auto m = matchLocation(appRoutes(), spelling);
      ASSERT_TRUE(m.has_value()) << spelling.toStdString();
      // Compares addresses, not contents, so appRoutes() has to hand out the same table on each
      // call.
      EXPECT_EQ(m->route, &route) << spelling.toStdString();
      EXPECT_EQ(m->matchedLocation, route.pattern) << spelling.toStdString();
      // The permission rules see the route's own path, whatever the spelling.
      QString seenPattern, seenLocation;
      // The two strings are declared anew for each spelling, so a value left by an earlier one
      // cannot satisfy the checks when the rule is not called. The final false keeps the developer
      // tools locked.
      RedirectInputs in{false, false, true, true,
                        [&](const QString& pattern, const QString& location) -> std::optional<QString> {
                          seenPattern = pattern;
                          seenLocation = location;
                          return std::nullopt;
                        },
                        false};
      const auto redirect = appRedirect(in, *m);
      if (dev) {
        // "/login" and "/device-setup" are left out of the branch below, as the session and
        // enrolment rules deal with them; "/login", for one, sends this user to "/home".
        EXPECT_EQ(redirect.value_or(QString()), "/home") << spelling.toStdString();
      } else if (route.pattern != "/login" && route.pattern != "/device-setup") {
        EXPECT_EQ(seenPattern, route.pattern) << spelling.toStdString();
        EXPECT_EQ(seenLocation, route.pattern) << spelling.toStdString();
      }
    }
  }
  // Guards against the loop passing without having met the developer routes, for instance after
  // their prefix changed.
  EXPECT_EQ(devRoutes, 6);
}

TEST(AppRouter, ANoticeRouteWithoutItsSlashCannotOpenTheDeveloperTools) {
  bool unlocked = false;
  // Builds fresh inputs on each call, so setting the flag below takes effect at the next push
  // without a refresh.
  AppRouter router([&] { return RedirectInputs{false, false, true, true, {}, unlocked}; }, appRoutes(), "/home");
  for (const char* location : {"dev", "dev/db", "dev/logs", "dev/db/table", "/%64ev/db", "//dev", "./dev", "/dev/db/"}) {
    router.push(QString::fromLatin1(location), QStringLiteral("users"));
    EXPECT_EQ(router.location(), "/home") << location;
  }
  unlocked = true;
  router.push("dev/db");
  // The router keeps the normalised path with its leading slash, not the text that was pushed.
  EXPECT_EQ(router.location(), "/dev/db");
  router.push("/catalog/p%2D17");
  // Parameter values are decoded too: %2D is a hyphen.
  EXPECT_EQ(router.state().current()->param("id"), "p-17");
}

// Back returns to the page below; with none it leads to the home, and at the home (or from
// an error page) there is only the home to go to.
TEST(AppRouter, BackReturnsToThePageBelowElseToTheHome) {
  RedirectInputs inputs{false, false, true, true, {}};
  AppRouter router([&] { return inputs; }, appRoutes(), "/home");
  // canGoBack asks for more than canPop: a single page other than the home can still go back,
  // because the home counts as lying behind it.
  EXPECT_FALSE(router.canGoBack());
  router.back();
  EXPECT_EQ(router.location(), "/home");

  router.go("/catalog");
  router.push("/categories");
  ASSERT_TRUE(router.canGoBack());
  router.back();
  EXPECT_EQ(router.location(), "/catalog");
  EXPECT_TRUE(router.canGoBack()) << "a section opened from the home has the home behind it";
  router.back();
  EXPECT_EQ(router.location(), "/home");
  // The home replaces the last section instead of being stacked on it, so going back cannot bounce
  // between the two.
  EXPECT_EQ(router.state().stack.size(), 1);

  router.go("/nowhere");
  ASSERT_TRUE(router.canGoBack());
  router.back();
  EXPECT_EQ(router.location(), "/home");
  EXPECT_EQ(router.state().error, RouterState::Error::None);
}
