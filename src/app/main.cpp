#include "app_entry.h"

#include "feature_list.h"
#include "pelmar_app.h"
#include "platform_bindings.h"

#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/boot_marker.h"
#include "core/diagnostics/error_capture.h"
#include "core/grpc/grpc_log.h"
#include "core/providers/core_providers.h"
#include "core/providers/on_ui.h"
#include "core/router/view/page_registry.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_language.h"
#include "core/widgets/button_keys.h"
#include "core/widgets/once_per_intent.h"
#include "features/updates/data/updater.h"
#include "features/updates/data/velopack_bootstrap.h"
#include "platform/window_manager_service.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

namespace morvia {

namespace {

// Owns the process's state container. It lives as long as the registry (the program
// keeps that until the event loop has ended), so every provider is disposed before
// the application object goes.
class AppHost : public QObject {
 public:
  AppHost(platform::PlatformRegistry* registry, QStringList arguments)
      : QObject(registry), registry_(registry), arguments_(std::move(arguments)) {}
  ~AppHost() override { scope_.dispose(); }

  // The platform's services, then every feature's providers, services and pages. Nothing
  // is read yet.
  void bind() {
    bindPlatformServices(scope_, registry_);
    registerFeatures(scope_, pages_);
  }

  // The start-up after the updater's bootstrap: window, then the root view.
  void run() {
    BootMarker::phase(QStringLiteral("window"));
    auto* windowManager =
        registry_->get<platform::WindowManagerService>(QString::fromLatin1(platform::service::windowManager));
    if (!windowManager) {
      AppLogger::error(QStringLiteral("boot"), QStringLiteral("no hay gestor de ventanas registrado"));
      return;
    }
    // Show and focus once the window is ready; the rest of the start does not wait.
    QPointer<platform::WindowManagerService> wm(windowManager);
    QTimer::singleShot(0, this, [wm] {
      if (!wm) return;
      wm->show();
      wm->focus();
    });
    BootMarker::phase(QStringLiteral("run_app"));
    windowManager->setRootWidget(new PelmarApp(scope_, pages_));
  }

  Scope& scope() { return scope_; }
  const QStringList& arguments() const { return arguments_; }

 private:
  platform::PlatformRegistry* registry_;
  QStringList arguments_;
  PageRegistry pages_;  // the page factories of every feature, by page id
  Scope scope_;
};

}  // namespace

int startApp(platform::PlatformRegistry* registry, const QStringList& arguments) {
  if (!registry) return 2;
  installErrorCapture(registry);
  routeGrpcLogToAppLog();
  BootMarker::begin();
  AppLogger::info(QStringLiteral("boot"), QStringLiteral("main(args: [") + arguments.join(QStringLiteral(", ")) +
                                              QStringLiteral("])"));
  auto* host = new AppHost(registry, arguments);
  host->bind();
  loadAppFonts();
  ButtonKeys::install();
  // The presses held back after a change settle on the program's clock. The end-to-end
  // walks press as soon as the program answers, as no person does: a test build started
  // with MORVIA_E2E_NO_SETTLE keeps the double-click and held-key rules but not the
  // settle time, which its own tests hold on a fake clock.
  bool settles = true;
#ifdef MORVIA_TEST_BUILD
  settles = !qEnvironmentVariableIsSet("MORVIA_E2E_NO_SETTLE");
#endif
  if (settles) setIntentClock(host->scope().read(clockProvider));
  installSpanish();

  BootMarker::phase(QStringLiteral("velopack_bootstrap"));
  auto bootstrap = runVelopackBootstrap(arguments, *host->scope().read(updaterProvider), host);
  onUi(bootstrap, host, [host] { host->run(); }, [host](const Failure& failure) {
    qDebug("velopack: %s", qPrintable(failure.message()));
    host->run();
  });
  return 0;
}

}  // namespace morvia
