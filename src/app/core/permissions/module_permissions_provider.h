#pragma once
// Header-only on purpose: it ties the permissions to the session of the auth feature,
// and only the screens and the router, which link the features, include it.
#include "core/permissions/module_permissions_notifier.h"
#include "core/providers/scope.h"
#include "core/session/session_provider.h"

#include <memory>

namespace morvia {

// The permissions of the current session: unrestricted while there is no session (or
// it is still loading), and recomputed on every session change.
inline const Provider<ModulePermissionsNotifier> modulePermissionsProvider{
    [](Scope& scope) {
      auto session = scope.read(sessionProvider);
      std::weak_ptr<SessionNotifier> weak = session;
      return std::make_shared<ModulePermissionsNotifier>(session.get(), [weak] {
        const auto notifier = weak.lock();
        const auto current = notifier ? notifier->session() : std::nullopt;
        return current ? current->modules : QStringList();
      });
    },
    "modulePermissionsProvider"};

}  // namespace morvia
