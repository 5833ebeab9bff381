#pragma once
// Whether the application is in front ("resumed") or not. The window layer binds the
// real one (it follows the application's state); the default never changes, which
// leaves whoever listens as if the application stayed in front.
#include "core/providers/scope.h"

#include <QtCore/QObject>

namespace morvia {

class AppLifecycle : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~AppLifecycle() override;

 Q_SIGNALS:
  // A new state: true when the application came to the front.
  void stateChanged(bool resumed);
};

inline const Provider<AppLifecycle> appLifecycleProvider{[](Scope&) { return std::make_shared<AppLifecycle>(); },
                                                         "appLifecycleProvider"};

}  // namespace morvia
