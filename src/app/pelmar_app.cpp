/*
 * Assembles the root window in its constructor: it reads long-lived objects from the scope, packs
 * them with a few callbacks into the deps of a RootController, then stacks the title bar above the
 * update gate that holds the router view. The database failure listener is connected first, and
 * the controller starts last, when the pages' router and frame builder are set and the widgets are
 * in place. The controller is a Qt child of this widget, so it is deleted with it.
 */
#include "pelmar_app.h"

#include "core/grpc/api_key_interceptor.h"
#include "core/providers/on_ui.h"
#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/router/view/router_view.h"
#include "core/theme/theme_controller.h"
#include "core/widgets/app_shell/module_shell.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/window_title_bar.h"
#include "database/database_providers.h"
#include "features/auth/presentation/providers/auth_notifier.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/notifications/presentation/widgets/notifications_drawer.h"
#include "features/root/presentation/providers/root_controller.h"
#include "features/sync/domain/org_background_services.h"
#include "features/updates/presentation/widgets/startup_update_gate.h"

#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {
// Milliseconds: the notice about the database stays for 15 seconds.
constexpr int kOpenFailedNoticeMs = 15000;
}  // namespace

QString PelmarApp::openFailedMessage(const QString& reason) {
  return QStringLiteral("No se pudo abrir la base de datos local (") + reason +
         QStringLiteral("). El archivo se conserva sin cambios.");
}

PelmarApp::PelmarApp(Scope& scope, PageRegistry& pages, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PelmarApp"));
  setWindowTitle(QStringLiteral("Morvia"));
  // Before anything reads the database: a file that cannot be opened is said once.
  connect(scope.read(db::appDatabaseProvider).get(), &db::AppDatabase::openFailed, this, [this](const QString& reason) {
    SnackBar::show(this, openFailedMessage(reason), std::nullopt, nullptr, kOpenFailedNoticeMs);
  });
  scope.read(themeControllerProvider);  // applies the theme mode and follows its changes

  auto device = scope.read(deviceInfoProvider);
  RootControllerDeps deps;
  deps.session = scope.read(sessionProvider);
  auto update = scope.read(startupUpdateProvider);
  deps.startupUpdate = update.get();
  // The callback keeps its own shared copy of `update`, so the object behind the raw pointer in
  // deps.startupUpdate lives as long as the deps do. The device callback below does the same for
  // deps.deviceInfo.
  deps.updatePassed = [update] { return update->state().isPassthrough(); };
  deps.deviceInfo = device.get();
  deps.deviceInfoStatus = [device] {
    const auto& state = device->state();
    DeviceInfoStatus status;
    status.hasValue = state.hasValue();
    // Value and error are reported independently: a state that has both passes both on, and one
    // that has neither leaves hasValue false and the error unset.
    if (state.hasError()) status.error = state.error();
    return status;
  };
  deps.services = scope.read(orgBackgroundServicesProvider);
  auto signOut = scope.read(remoteSignOutProvider);
  // Nobody waits for the server to forget the session; a failure reaches the log.
  deps.remoteSignOut = [this, signOut](const QString& token) {
    runUnawaited((*signOut)(token), this, QStringLiteral("cierre de sesión en el servidor"), {});
  };
  deps.sessionRejections = scope.read(sessionRejectionsProvider)->stream();
  // The deps are moved away here, so every field has to be filled in above this line.
  controller_ = new RootController(std::move(deps), this);

  // The root frame hosts the notifications drawer at its end edge.
  scope.read(notificationsPanelProvider)->setRootFrame(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new WindowTitleBar(scope));
  auto router = scope.read(routerProvider);
  pages.setRouter(router.get());
  pages.setFrameBuilder(moduleFrame);
  auto* routerView = new RouterView(*router, pages.builderFor(scope));
  layout->addWidget(new StartupUpdateGate(update, routerView), 1);

  controller_->start();
}

PelmarApp::~PelmarApp() = default;

}  // namespace morvia
