#pragma once
// What the window layer needs to place the notifications: the bell for the title bar,
// the application's front/back state for the poller, and the platform's wish for
// reduced motion.
#include "core/providers/scope.h"

#include <functional>

class QWidget;

namespace morvia {


// Whether the platform asks for animations to be left out. Qt 6.4 reads no such
// desktop setting on Linux, so by default animations run; bind it where one is known.
struct MotionPreference {
  std::function<bool()> reduced = [] { return false; };
};
extern const Provider<MotionPreference> motionPreferenceProvider;


// The bell for the title bar, bound to the inbox and the root frame's drawer.
QWidget* makeNotificationBell(Scope& scope, QWidget* parent);

}  // namespace morvia
