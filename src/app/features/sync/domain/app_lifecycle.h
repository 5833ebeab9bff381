#pragma once
// Whether the application is in front: the state changes of the application object
// (a GUI application reports them; without one nothing ever changes).
#include "core/providers/scope.h"
#include "core/providers/stream.h"

#include <QtCore/QObject>

namespace morvia {

enum class AppLifecycleState { resumed, inactive, hidden, suspended };

class AppLifecycle : public QObject {
 public:
  AppLifecycle();
  Stream<AppLifecycleState> changes() const { return changes_.stream(); }
  // Reports a state as if the application object had (tests, and platforms that tell
  // it some other way).
  void report(AppLifecycleState state) { changes_.add(state); }

 private:
  StreamController<AppLifecycleState> changes_;
};

extern const Provider<AppLifecycle> appLifecycleProvider;

}  // namespace morvia
