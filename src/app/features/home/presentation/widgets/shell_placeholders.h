#pragma once
// Small stand-ins for views that the administration feature owns, so the title bar works
// before that feature exists. Each is replaced by its feature's real view.
#include "core/providers/scope.h"
#include "core/providers/modal_guard.h"

#include <QtCore/QFuture>

namespace morvia {

// The user's preferences: the theme choice and signing out.
struct UserPreferencesSheet {
  // Through its own guard: a second call while the sheet is open does nothing.
  // Completes when the sheet closes (false when it was already open).
  static QFuture<bool> show(Scope& scope, QWidget* context);
  static ModalGuard& guard();
};

}  // namespace morvia
