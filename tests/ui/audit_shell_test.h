// The program's pages as the walks over every route see them: a signed-in user on an
// enrolled terminal, every feature registered as the program registers it, and a server
// that answers each page's calls with the audit's data. The layout audit and the discard
// walk both start here.
#pragma once

#include "core/grpc/grpc_providers.h"
#include "core/grpc/server_answers.h"
#include "core/router/router_provider.h"
#include "core/router/view/router_view.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/window_title_bar.h"
#include "feature_list.h"
#include "grpc/grpc_test_server.h"
#include "layout_audit_data.h"
#include "shell_test_support.h"

#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>

#include <atomic>
#include <memory>

namespace morvia::test {

class AuditShellTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ButtonKeys::install();  // the application's own rules, as the program runs
    answerAuditCalls(server, data);
    scope.overrideValue(grpcChannelProvider, auditChannel(server, data, &callsMade));
    answersBefore = processServerAnswers()->answered();
    signIn();
    enrolAuditTerminal(scope);
    putAuditRows(scope);
    bindShellParts();
    router = makeRouter(QStringLiteral("/home"));
    scope.overrideValue(routerProvider, router);
    registerFeatures(scope, pages);
    pages.setRouter(router.get());
    pages.setFrameBuilder(moduleFrame);
  }

  void TearDown() override {
    closeOverlays();
    ShellTest::TearDown();
    applyAppTheme(AppTheme::light());
  }

  static void closeOverlays() {
    for (int round = 0; round < 10 && !ModalOverlay::openOverlays().isEmpty(); ++round) {
      for (ModalOverlay* o : ModalOverlay::openOverlays()) o->dismiss();
      flushEvents();
    }
  }

  // Waits until every call the pages made has reached the server and has been answered on
  // this side, and what the answers start has run (an answer may start another call). A
  // call still on its way when the server's calls were counted (a save, a row's details)
  // was missed: its answer came in the middle of the next step's checks.
  void settleCalls() {
    flushEvents();
    for (int round = 0; round < 20; ++round) {
      waitUntil([&] { return static_cast<qint64>(server.calls().size()) >= callsMade.load(); });
      const auto received = static_cast<qint64>(server.calls().size());
      waitUntil([&] { return processServerAnswers()->answered() - answersBefore >= received; });
      flushEvents();
      if (static_cast<qint64>(server.calls().size()) == received) break;
    }
  }

  // The router at `location` in a window of the given size, held as the program's window
  // holds its pages: below the title bar, which takes its 44 px of the window's height (a
  // page read in the whole window had room the program's pages never get). The window is
  // active, as the program's is: on a real platform a window shown by a test has the
  // keyboard only once activated (shortcuts, Escape among them, act in the active window).
  QWidget* programWindow(const QString& location, int width, int height) {
    windows.clear();
    flushEvents();
    router->go(location);
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("AppScaffold"));
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new WindowTitleBar(scope));
    column->addWidget(new RouterView(*router, pages.builderFor(scope)), 1);
    QWidget* window = host(frame, width, height);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window, 2000)) ADD_FAILURE() << "the window never became active";
    return window;
  }

  // An overlay is a window of its own: on a real platform it holds the keyboard only once
  // the window system made it active, which may come after the events already queued.
  static void waitUntilActive(QWidget* overlay) {
    if (overlay && overlay->isVisible()) (void)QTest::qWaitForWindowActive(overlay, 2000);
  }

  GrpcTestServer server{GrpcTestServer::Security::Plaintext};
  qint64 answersBefore = 0;
  std::atomic<qint64> callsMade{0};
  std::atomic<AuditData> data{AuditData::loaded};
  std::shared_ptr<AppRouter> router;
  PageRegistry pages;
};

}  // namespace morvia::test
