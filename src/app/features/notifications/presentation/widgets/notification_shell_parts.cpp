/*
 * Builds the title bar's bell from the scope's shared inbox, drawer panel and motion preference.
 */
#include "features/notifications/presentation/widgets/notification_shell_parts.h"

#include "features/notifications/presentation/providers/notification_inbox_notifier.h"
#include "features/notifications/presentation/providers/notification_providers.h"
#include "features/notifications/presentation/widgets/notification_bell.h"
#include "features/notifications/presentation/widgets/notifications_drawer.h"

namespace morvia {

const Provider<MotionPreference> motionPreferenceProvider{[](Scope&) { return std::make_shared<MotionPreference>(); },
                                                          "motionPreferenceProvider"};

QWidget* makeNotificationBell(Scope& scope, QWidget* parent) {
  auto motion = scope.read(motionPreferenceProvider);
  // The lambda shares ownership of the preference and asks it on each call, so a function bound
  // later takes effect; an unset one counts as no reduced motion.
  return new NotificationBell(scope.read(notificationInboxProvider), scope.read(notificationsPanelProvider),
                              [motion] { return motion->reduced && motion->reduced(); }, parent);
}

}  // namespace morvia
