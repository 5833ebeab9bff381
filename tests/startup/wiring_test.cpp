// The program's composition root as start-up builds it: the desktop runner's platform
// services (the keychain kept in memory, the preferences in a file of a temporary home),
// the platform bindings and every feature's registration. Every provider declared in
// App is read there; none may fail to build, and none may still be a stand-in unless it
// is listed below with the feature that will bind it.
#include "core/router/route_table.h"
#include "core/router/view/page_registry.h"
#include "fake_keychain.h"
#include "feature_list.h"
#include "platform/platform_registry.h"
#include "platform_bindings.h"
#include "runner/desktop_secure_storage.h"
#include "runner/desktop_window_manager.h"
#include "runner/runner.h"
#include "test_helpers.h"
#include "wiring_probe.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace morvia::test {
namespace {

// The providers whose feature is filed but not built yet, each with the feature that
// will bind it. Until then their stand-ins tell the user, in the screens that use them,
// that this part is not available on this terminal yet. Each of those features takes
// its lines out of this list; it is empty when they are all built.
const std::map<QString, QString> kPending{};

class WiringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    // Whatever the providers write stays in the temporary home; the servers are a closed
    // port on loopback and no change stream.
    setEnvironment("HOME", home.path());
    setEnvironment("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")));
    setEnvironment("XDG_DATA_HOME", home.filePath(QStringLiteral("data")));
    setEnvironment("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")));
    setEnvironment("MORVIA_GRPC_HOST", QStringLiteral("127.0.0.1"));
    setEnvironment("MORVIA_GRPC_PORT", QStringLiteral("9"));
    setEnvironment("MORVIA_SYNC_HOST", QString());

    QFile machineId(home.filePath(QStringLiteral("machine-id")));
    ASSERT_TRUE(machineId.open(QIODevice::WriteOnly));
    machineId.write("0123456789abcdef0123456789abcdef\n");
    machineId.close();
    runner::DesktopServiceOptions options;
    options.preferencesPath = home.filePath(QStringLiteral("config/Morvia/Morvia.conf"));
    options.machineIdPaths = {machineId.fileName()};
    runner::registerPlatformServices(&registry, &window, options);
    registry.registerService(QString::fromLatin1(platform::service::secureStorage),
                             new runner::DesktopSecureStorage(std::make_unique<FakeKeychain>(keychain)));

    bindPlatformServices(scope, &registry);
    registerFeatures(scope, pages);
  }

  void TearDown() override {
    scope.dispose();
    flushEvents();
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      if (it->second) qputenv(it->first.constData(), *it->second);
      else qunsetenv(it->first.constData());
    }
  }

  void setEnvironment(const char* name, const QString& value) {
    saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    qputenv(name, value.toUtf8());
  }

  QTemporaryDir home;
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved;
  std::shared_ptr<FakeKeychain::State> keychain = std::make_shared<FakeKeychain::State>();
  runner::MainWindow window;
  platform::PlatformRegistry registry;
  PageRegistry pages;
  Scope scope;
};

TEST_F(WiringTest, EveryProviderIsBoundOrWaitsForItsListedFeature) {
  QStringList problems;
  std::map<QString, QString> pendingSeen;
  for (const ProviderProbe& provider : appProviders()) {
    const QString name = QString::fromLatin1(provider.name);
    const QString where = name + QStringLiteral(" (") + QString::fromLatin1(provider.header) + QStringLiteral("): ");
    const ProbeResult result = provider.read(scope);
    const auto pending = kPending.find(name);
    if (result.failure) {
      problems << where + QStringLiteral("reading it throws: ") + *result.failure;
    } else if (!result.standInFor.isEmpty()) {
      if (pending == kPending.end())
        problems << where + QStringLiteral("still the stand-in waiting for \"") + result.standInFor +
                        QStringLiteral("\"; bind it in that feature's registration");
      else if (pending->second != result.standInFor)
        problems << where + QStringLiteral("listed for \"") + pending->second +
                        QStringLiteral("\" but its stand-in waits for \"") + result.standInFor + QLatin1Char('"');
      pendingSeen[name] = result.standInFor;
    } else if (pending != kPending.end()) {
      problems << where + QStringLiteral("is bound now; take it off the pending list");
      pendingSeen[name] = pending->second;
    }
  }
  for (const auto& [name, feature] : kPending)
    if (!pendingSeen.count(name)) problems << name + QStringLiteral(": on the pending list but not declared in App");
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// The generated list sees each form of declaration: inline and extern, single and
// family, in the core, the domain and the features.
TEST_F(WiringTest, TheListOfProvidersCoversEveryFormOfDeclaration) {
  QStringList names;
  for (const ProviderProbe& provider : appProviders()) names << QString::fromLatin1(provider.name);
  for (const char* expected : {"morvia::routerProvider", "morvia::db::appDatabaseProvider",
                               "morvia::productPickerSourceProvider", "morvia::backgroundSyncPollerProvider",
                               "morvia::itemListPricesProvider", "morvia::posPageHooksProvider"})
    EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
}

// Every location of the route table opens a page of the program: no route is left with
// the stand-in that only says "Disponible próximamente".
TEST_F(WiringTest, EveryRouteOfTheTableHasItsPage) {
  QStringList missing;
  for (const RouteDef& route : appRoutes())
    if (!pages.has(route.pageId)) missing << route.pattern + QStringLiteral(" (") + route.pageId + QLatin1Char(')');
  EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
}  // namespace morvia::test
