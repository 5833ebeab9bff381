#pragma once
// Whether the developer tools were unlocked in this run: false at start, true once the
// server has accepted the developer-tools password. Never stored.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"

#include <memory>

namespace morvia {

class DevToolsUnlockedNotifier : public Notifier<bool> {
 public:
  DevToolsUnlockedNotifier() : Notifier<bool>(false) {}
  bool isUnlocked() const { return state(); }
  void unlock() { setState(true); }
};

inline const Provider<DevToolsUnlockedNotifier> devToolsUnlockedProvider{
    [](Scope&) { return std::make_shared<DevToolsUnlockedNotifier>(); }, "devToolsUnlockedProvider"};

}  // namespace morvia
