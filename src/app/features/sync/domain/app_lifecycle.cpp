/*
 * Translates Qt's application states into AppLifecycleState and sends them to the listeners of
 * changes().
 */
#include "features/sync/domain/app_lifecycle.h"

#include <QtGui/QGuiApplication>

namespace morvia {

namespace {

// Suspended leaves the switch for the final return, which also catches a value outside the listed
// ones.
AppLifecycleState lifecycleStateOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
      return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
      return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
      break;
  }
  return AppLifecycleState::suspended;
}

}  // namespace

AppLifecycle::AppLifecycle() {
  // The cast gives null without a GUI application, and then only report() adds states.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QObject::connect(app, &QGuiApplication::applicationStateChanged, this,
                     [this](Qt::ApplicationState state) { changes_.add(lifecycleStateOf(state)); });
}

const Provider<AppLifecycle> appLifecycleProvider{[](Scope&) { return std::make_shared<AppLifecycle>(); },
                                                  "appLifecycleProvider"};

}  // namespace morvia
