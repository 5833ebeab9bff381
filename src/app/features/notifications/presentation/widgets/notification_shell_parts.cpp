#include "features/notifications/presentation/widgets/notification_shell_parts.h"

#include "features/notifications/presentation/providers/app_lifecycle.h"
#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "features/notifications/presentation/widgets/notification_bell.h"
#include "features/notifications/presentation/widgets/notifications_drawer.h"

#include <QtGui/QGuiApplication>

namespace morvia {

const Provider<MotionPreference> motionPreferenceProvider{[](Scope&) { return std::make_shared<MotionPreference>(); },
                                                          "motionPreferenceProvider"};

std::shared_ptr<AppLifecycle> makeGuiAppLifecycle() {
  auto lifecycle = std::make_shared<AppLifecycle>();
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QObject::connect(app, &QGuiApplication::applicationStateChanged, lifecycle.get(),
                     [raw = lifecycle.get()](Qt::ApplicationState state) {
                       Q_EMIT raw->stateChanged(state == Qt::ApplicationActive);
                     });
  }
  return lifecycle;
}

QWidget* makeNotificationBell(Scope& scope, QWidget* parent) {
  auto motion = scope.read(motionPreferenceProvider);
  return new NotificationBell(scope.read(notificationInboxProvider), scope.read(notificationsPanelProvider),
                              [motion] { return motion->reduced && motion->reduced(); }, parent);
}

}  // namespace morvia
