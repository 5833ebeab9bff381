/*
 * Gives the settings one route and one "General" section entry, both with the path
 * "/settings/notifications" and the string "settings.notifications"; a change to either text has
 * to be made in both places.
 */
#pragma once
// The notifications tab of the settings.
#include "core/permissions/app_map.h"

namespace morvia {

inline FeatureMap notificationsFeatureMap() {
  return {
      {settingsRoute("/settings/notifications", "NotificationGroupsPage", "Notificaciones", "settings.notifications")},
      {},
      {sectionDecl("settings", 50,
                   moduleSection("Notificaciones", "notifications_active", "/settings/notifications",
                                 "settings.notifications", "Quién recibe cada aviso"),
                   "General")},
      {},
  };
}

}  // namespace morvia
