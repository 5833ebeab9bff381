// A stand-in for App, loaded by the real program in the process tests. It reports what it
// sees to the file named by MORVIA_TEST_APP_REPORT, one "key=value" line each, and acts
// as MORVIA_TEST_APP_MODE says:
//   show-close (default): checks the launch hold, uses the preference store, shows the
//                         window, then closes it from the event loop;
//   throw:                like show-close, with a slot that throws before the close;
//   fail:                 answers 7 (App could not start);
//   stay:                 shows the window and keeps running until the file
//                         "<report>.close" appears, then uses the preference store
//                         once more, reports "still_working" and closes.
#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/error_capture.h"
#include "platform/connectivity_service.h"
#include "platform/device_info_service.h"
#include "platform/file_dialog_services.h"
#include "platform/local_notifications_service.h"
#include "platform/package_info_service.h"
#include "platform/pdf_printing_service.h"
#include "platform/platform_registry.h"
#include "platform/preferences_service.h"
#include "platform/push_services.h"
#include "platform/screens_service.h"
#include "platform/secure_storage_service.h"
#include "platform/thermal_printers_service.h"
#include "platform/window_manager_service.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <stdexcept>

using namespace morvia::platform;

namespace {

void report(const QString& key, const QString& value) {
  QFile file(qEnvironmentVariable("MORVIA_TEST_APP_REPORT"));
  if (file.open(QIODevice::Append | QIODevice::Text)) file.write((key + QLatin1Char('=') + value + QLatin1Char('\n')).toUtf8());
}
QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }

template <class T>
void typed(PlatformRegistry* registry, const char* name, QStringList& out) {
  if (registry->get<T>(QString::fromLatin1(name))) out << QString::fromLatin1(name);
}

}  // namespace

extern "C" Q_DECL_EXPORT int morvia_app_start(PlatformRegistry* registry, int, char**) {
  const QString mode = qEnvironmentVariable("MORVIA_TEST_APP_MODE", QStringLiteral("show-close"));
  report(QStringLiteral("started"), mode);
  if (mode == QLatin1String("fail")) return 7;

  report(QStringLiteral("names"), registry->names().join(QLatin1Char(',')));
  // Each interface has one meta-object, shared by the program and App, so typed look-ups
  // work across the library boundary.
  QStringList found;
  typed<ConnectivityService>(registry, service::connectivity, found);
  typed<DeviceInfoService>(registry, service::deviceInfo, found);
  typed<FilePickerService>(registry, service::filePicker, found);
  typed<FileSelectorService>(registry, service::fileSelector, found);
  typed<PushCoreService>(registry, service::pushCore, found);
  typed<PushMessagingService>(registry, service::pushMessaging, found);
  typed<SecureStorageService>(registry, service::secureStorage, found);
  typed<LocalNotificationsService>(registry, service::localNotifications, found);
  typed<PackageInfoService>(registry, service::packageInfo, found);
  typed<PdfPrintingService>(registry, service::pdfPrinting, found);
  typed<ScreensService>(registry, service::screens, found);
  typed<PreferencesService>(registry, service::preferences, found);
  typed<ThermalPrintersService>(registry, service::thermalPrinters, found);
  typed<WindowManagerService>(registry, service::windowManager, found);
  report(QStringLiteral("typed"), found.join(QLatin1Char(',')));

  auto* windowManager = registry->get<WindowManagerService>(QString::fromLatin1(service::windowManager));
  if (!windowManager || !windowManager->window()) return 9;
  QWidget* window = windowManager->window();
  report(QStringLiteral("hidden_at_start"), yesNo(!windowManager->isVisible() && !window->isVisible()));
  window->show();  // ordering the window in directly: the launch hold keeps it hidden
  report(QStringLiteral("hidden_after_direct_show"), yesNo(!window->isVisible()));

  if (auto* preferences = registry->get<PreferencesService>(QString::fromLatin1(service::preferences))) {
    preferences->setValue(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    report(QStringLiteral("preference"), preferences->string(QStringLiteral("theme_mode")));
  }
  if (auto* info = registry->get<PackageInfoService>(QString::fromLatin1(service::packageInfo)))
    report(QStringLiteral("version"), info->version());

  auto* content = new QLabel(QStringLiteral("Prueba"));
  content->setObjectName(QStringLiteral("TestAppContent"));
  windowManager->setRootWidget(content);
  windowManager->show();
  report(QStringLiteral("visible_after_show"), yesNo(window->isVisible()));

  if (mode == QLatin1String("throw")) {
    morvia::installErrorCapture(registry);  // App's own handler: the log
    QTimer::singleShot(0, window, [] { throw std::runtime_error("excepción de prueba en un slot"); });
  }
  if (mode == QLatin1String("stay")) {
    auto* poll = new QTimer(window);
    QObject::connect(poll, &QTimer::timeout, window, [window, registry, poll] {
      if (!QFile::exists(qEnvironmentVariable("MORVIA_TEST_APP_REPORT") + QStringLiteral(".close"))) return;
      poll->stop();
      if (auto* preferences = registry->get<PreferencesService>(QString::fromLatin1(service::preferences))) {
        preferences->setValue(QStringLiteral("still_working"), QStringLiteral("yes"));
        report(QStringLiteral("still_working"), preferences->string(QStringLiteral("still_working")));
      }
      window->close();
    });
    poll->start(20);
    QTimer::singleShot(0, window, [] { report(QStringLiteral("event_loop"), QStringLiteral("running")); });
    return 0;
  }
  QTimer::singleShot(0, window, [window] {
    report(QStringLiteral("event_loop"), QStringLiteral("running"));
    morvia::AppLogger::drain();
    window->close();  // the last window: the program ends with 0
  });
  return 0;
}
