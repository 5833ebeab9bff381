// The role walk: each role signs in on the real pages and router (every registration,
// every provider as the program binds it) against the loopback server, which refuses
// every call outside the signed-in user's role as the central server does. The walk opens
// every location (the router sends a role away from what it may not open, as the menu
// never offers it), and every tab of every page it lands on (the product detail's among
// them); any refused call fails it. A second walk signs the administrator out and the
// stock-only user in on the same window: nothing the administrator opened may be asked
// again under the next user's role.
#include "core/grpc/grpc_providers.h"
#include "core/grpc/server_answers.h"
#include "core/router/router_provider.h"
#include "core/router/view/router_view.h"
#include "core/session/session_provider.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/busy_indicator.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/pill_segmented_control.h"
#include "feature_list.h"
#include "grpc/grpc_test_server.h"
#include "layout_audit_data.h"
#include "shell_test_support.h"

#include <QtCore/QPointer>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <iostream>
#include <set>

namespace morvia::test {
namespace {

struct Role {
  const char* name;
  QStringList keys;  // none: the administrator, unrestricted
};

const Role kAdministrator{"administrator", {}};
const Role kSalesOnly{"sales_only", {QStringLiteral("pos"), QStringLiteral("sales")}};
const Role kStockOnly{"stock_only", {QStringLiteral("catalog"), QStringLiteral("catalog.stock")}};
const Role kReportsOnly{"reports_only", {QStringLiteral("sales"), QStringLiteral("sales.reports")}};
const Role kPurchasesOnly{"purchases_only", {QStringLiteral("purchases")}};

class RoleWalkTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ButtonKeys::install();
    answerAuditCalls(server, data);
    scope.overrideValue(grpcChannelProvider, server.channel());
    answersBefore = processServerAnswers()->answered();
    enrolAuditTerminal(scope);
    putAuditRows(scope);
    bindShellParts();
    registerFeatures(scope, pages);
    // The program's own router: it follows the session, the enrolment and the role.
    router = scope.read(routerProvider);
    pages.setRouter(router.get());
    pages.setFrameBuilder(moduleFrame);
  }

  void TearDown() override {
    for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
    ShellTest::TearDown();
  }

  // Signs `role` in as the sign-in page does once the server accepted it: the session
  // with the role's keys is stored, and the server knows the token's role.
  void signInAs(const Role& role) {
    const QString token = QStringLiteral("token-") + QString::fromLatin1(role.name);
    std::vector<std::string> keys;
    for (const QString& k : role.keys) keys.push_back(k.toStdString());
    server.grantRole(token.toStdString(), keys);
    AuthSession session = sessionWith(role.keys, QString::fromLatin1(role.name));
    session.sessionToken = token;
    session.userId = QStringLiteral("user-") + QString::fromLatin1(role.name);
    scope.read(sessionProvider)->save(session);
    signedInAs = QString::fromLatin1(role.name);
    settle();
    router->go(QStringLiteral("/home"));
    settle();
  }

  // "Cerrar sesión" in the account sheet: the session goes.
  void signOut() {
    scope.read(sessionProvider)->clear();
    settle();
  }

  // The one window the whole walk happens in, as in the program.
  void showWindow() {
    view = new RouterView(*router, pages.builderFor(scope));
    host(view, 1440, 900);
    settle();
  }

  // Waits until every call the server received has been answered on this side and what
  // the answers start has run (an answer may start another call). A refused call is no
  // answer to the program: the server's count of them stands for it.
  void settle() {
    flushEvents();
    for (int guard = 0; guard < 20; ++guard) {
      const auto received = static_cast<qint64>(server.calls().size() - server.refusedCalls().size());
      waitUntil([&] { return processServerAnswers()->answered() - answersBefore >= received; });
      flushEvents();
      if (static_cast<qint64>(server.calls().size() - server.refusedCalls().size()) == received) return;
    }
  }

  void open(const QString& location) {
    for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
    router->go(location);
    settle();
    clock->advance(1000);  // debounces and first loads
    settle();
    // A page that reads the local database first (a product's detail) builds its tabs
    // once the read is back, which no count of answers shows.
    waitUntil([&] { return !loadingShown(); }, 3000);
    settle();
  }

  bool loadingShown() const {
    for (BusyIndicator* busy : view->findChildren<BusyIndicator*>())
      if (busy->isVisible()) return true;
    return false;
  }

  // Shows every tab of every tab set (and every pill of every segmented control) on the
  // page, each in turn (a set shown by another tab is walked when that tab shows).
  void walkTabs(std::set<QObject*>& walked) {
    for (QPointer<QTabBar> bar : view->findChildren<QTabBar*>()) {
      if (!bar || !bar->isVisible() || walked.count(bar)) continue;
      walked.insert(bar);
      for (int i = 0; bar && i < bar->count(); ++i) {
        if (!bar->isTabEnabled(i) || !bar->isTabVisible(i)) continue;
        bar->setCurrentIndex(i);
        settle();
        clock->advance(1000);
        settle();
        shoot(QStringLiteral("_tab%1").arg(i));
        walkTabs(walked);
      }
      // A tab that leaves the page (a section of the module) ends this page's walk.
      if (!bar) return;
    }
    // The kit's segmented pills switch views of a page the same way.
    for (QPointer<PillSegmentedControl> pills : view->findChildren<PillSegmentedControl*>()) {
      if (!pills || !pills->isVisible() || walked.count(pills)) continue;
      walked.insert(pills);
      for (int i = 0; pills && i < pills->items().size(); ++i) {
        pills->pills().at(i)->click();
        settle();
        clock->advance(1000);
        settle();
        walkTabs(walked);
      }
      if (!pills) return;
    }
  }

  // MORVIA_ROLE_WALK_SHOTS names a folder for a picture of each page and tab as the role
  // saw it, to look at by hand.
  void shoot(const QString& suffix) {
    const QString shots = qEnvironmentVariable("MORVIA_ROLE_WALK_SHOTS");
    if (shots.isEmpty() || router->location() != walking) return;
    const QString page = QString(walking).replace(QLatin1Char('/'), QLatin1Char('_'));
    view->window()->grab().save(QStringLiteral("%1/%2%3%4.png").arg(shots, signedInAs, page, suffix));
  }

  // Opens every location the role reaches and every tab on it.
  void walk() {
    for (const QString& location : auditPageLocations()) {
      walking = location;
      open(location);
      if (router->location() == location) reached << location;
      std::set<QObject*> walked;
      shoot(QString());
      walkTabs(walked);
      noteRefusals();
    }
  }

  // The calls refused since the last look, each with the page that was open.
  void noteRefusals() {
    const auto all = server.refusedCalls();
    for (size_t i = seenRefusals; i < all.size(); ++i)
      refusals << QStringLiteral("%1 asked %2 (as %3)")
                      .arg(walking, QString::fromStdString(all[i].path),
                           QString::fromStdString(all[i].header("x-session-token").value_or("no token")));
    seenRefusals = all.size();
  }

  GrpcTestServer server{GrpcTestServer::Security::Plaintext};
  std::atomic<AuditData> data{AuditData::loaded};
  qint64 answersBefore = 0;
  std::shared_ptr<AppRouter> router;
  PageRegistry pages;
  RouterView* view = nullptr;
  QString walking = QStringLiteral("/home");
  size_t seenRefusals = 0;
  QStringList refusals;
  QStringList reached;  // the locations the role was let into
  QString signedInAs;
};

void PrintTo(const Role& role, std::ostream* out) { *out << role.name; }

class EachRole : public RoleWalkTest, public ::testing::WithParamInterface<Role> {};

TEST_P(EachRole, WalksEveryPageAndTabItReachesWithoutARefusedCall) {
  showWindow();
  signInAs(GetParam());
  noteRefusals();
  walk();
  EXPECT_GT(server.calls().size(), 0u) << "no page asked the server anything";
  EXPECT_FALSE(reached.isEmpty()) << "the role was let into no page";
  std::cout << GetParam().name << " reached " << reached.size() << " pages: " << reached.join(QLatin1Char(' ')).toStdString()
            << "\n";
  EXPECT_TRUE(refusals.isEmpty()) << refusals.size() << " refused calls:\n"
                                  << refusals.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Roles, EachRole,
                         ::testing::Values(kAdministrator, kSalesOnly, kStockOnly, kReportsOnly, kPurchasesOnly),
                         [](const ::testing::TestParamInfo<Role>& info) { return std::string(info.param.name); });

// The administrator opens the product and the service with their prices, then signs out;
// the stock-only user signs in on the same window and walks what that role reaches.
TEST_F(RoleWalkTest, TheNextUserAsksNothingOfThePreviousUsersPages) {
  showWindow();
  signInAs(kAdministrator);
  for (const QString& location : {QStringLiteral("/catalog/prices"), QStringLiteral("/catalog/prices/audit-1"),
                                  QStringLiteral("/catalog/audit-1"), QStringLiteral("/catalog/services/audit-1")}) {
    walking = location;
    open(location);
    std::set<QObject*> walked;
    walkTabs(walked);
  }
  // The product pushed over the catalogue, as the catalogue's rows open it: both pages
  // are on the stack when the session ends.
  router->go(QStringLiteral("/catalog"));
  router->push(QStringLiteral("/catalog/audit-1"));
  settle();
  noteRefusals();
  ASSERT_TRUE(refusals.isEmpty()) << refusals.join(QLatin1Char('\n')).toStdString();
  ASSERT_FALSE(server.callsTo("/pricelist.PriceListService/ListItemPrices").empty())
      << "the administrator's walk never asked for a product's list prices";

  signOut();
  // The signed-out user's pages are gone, the product's tabs with them.
  EXPECT_EQ(router->location(), QStringLiteral("/login"));
  EXPECT_EQ(view->findChild<QTabWidget*>(QStringLiteral("ProductDetailTabs")), nullptr);
  walking = QStringLiteral("(sign-in of the stock-only user)");
  signInAs(kStockOnly);
  noteRefusals();
  walk();
  EXPECT_TRUE(refusals.isEmpty()) << refusals.size() << " refused calls:\n"
                                  << refusals.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace morvia::test
