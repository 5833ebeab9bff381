/*
 * Names the application from the settings and wraps Qt's event delivery, so that an exception
 * thrown while an event is handled goes to the registry or, while none is set, to stderr.
 */
#include "runner/morvia_application.h"

#include "platform/app_settings.h"
#include "platform/platform_registry.h"

#include <cstdio>

namespace morvia::runner {

MorviaApplication::MorviaApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setOrganizationName(AppSettings::value(Setting::OrganizationName));
  setApplicationName(AppSettings::value(Setting::ApplicationName));
  setApplicationVersion(QStringLiteral(MORVIA_VERSION));
}

bool MorviaApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    const QString where = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("?");
    if (registry_)
      registry_->handleException(std::current_exception(), where);
    else
      std::fprintf(stderr, "Morvia: excepción no capturada en %s\n", qPrintable(where));
    // The event counts as not handled, and the event loop goes on.
    return false;
  }
}

}  // namespace morvia::runner
