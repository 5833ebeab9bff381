/*
 * Holds the out-of-line parts of the two push interfaces, and the mapping from a permission to its
 * log text.
 */
#include "platform/push_services.h"

namespace morvia::platform {

PushCoreService::~PushCoreService() = default;
PushMessagingService::~PushMessagingService() = default;

QString pushPermissionName(PushPermission permission) {
  switch (permission) {
    case PushPermission::Authorized: return QStringLiteral("authorized");
    case PushPermission::Denied: return QStringLiteral("denied");
    case PushPermission::NotDetermined: return QStringLiteral("notDetermined");
    case PushPermission::Provisional: return QStringLiteral("provisional");
  }
  // Reached only for a value outside the four enumerators. The switch has no default label, so the
  // compiler can warn when a new enumerator lacks a case.
  return QStringLiteral("notDetermined");
}

}  // namespace morvia::platform
