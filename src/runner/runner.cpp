/*
 * Starts the program and ties its parts together. runProgram sets up the application object,
 * claims the data folder, fills a registry with the desktop services and gives it to App, which is
 * loaded as a shared library; the event loop runs once App's entry point has returned zero. The
 * registry is the link between the two: the services go in before App is loaded, and App receives
 * its pointer. Load and start failures come back as a status with a text, which runProgram prints
 * to stderr.
 */
#include "runner/runner.h"

#include "platform/platform_registry.h"
#include "runner/desktop_connectivity.h"
#include "runner/desktop_device_info.h"
#include "runner/desktop_file_dialogs.h"
#include "runner/desktop_local_notifications.h"
#include "runner/desktop_pdf_printing.h"
#include "runner/desktop_preferences.h"
#include "runner/desktop_secure_storage.h"
#include "runner/desktop_simple_services.h"
#include "runner/desktop_thermal_printers.h"
#include "runner/desktop_window_manager.h"
#include "runner/morvia_application.h"
#include "runner/single_instance.h"
#include "runner/widget_probe.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLibrary>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>

#include <cstdio>

namespace morvia::runner {

namespace {

// A service with no work of its own in C++ (SQLite is linked directly by App): it holds
// its name in the registry and does nothing further.
platform::PlatformService* placeholderService(const char* name) {
  auto* service = new platform::PlatformService;
  service->setObjectName(QString::fromLatin1(name));
  return service;
}

}  // namespace

void registerPlatformServices(platform::PlatformRegistry* registry, MainWindow* window,
                              const DesktopServiceOptions& options) {
  namespace name = platform::service;
  QPointer<MainWindow> guarded(window);
  // Dialogs are modal to the main window while it shows, else to the application.
  const DialogParent dialogParent = [guarded]() -> QWidget* {
    // Checked afresh at every call, so a hidden or destroyed window gives null instead of a stale
    // parent.
    return guarded && guarded->isVisible() ? guarded.data() : nullptr;
  };
  // The default reads the names that the MorviaApplication constructor sets, so the application
  // object must exist first: organisation "A" and application "B" give "A/B".
  const QString keychainService =
      options.keychainService.isEmpty()
          ? QStringLiteral("%1/%2").arg(QCoreApplication::organizationName(), QCoreApplication::applicationName())
          : options.keychainService;
  const QStringList machineIdPaths =
      options.machineIdPaths.isEmpty() ? DesktopDeviceInfo::defaultMachineIdPaths() : options.machineIdPaths;

  auto add = [registry](const char* serviceName, platform::PlatformService* service) {
    registry->registerService(QString::fromLatin1(serviceName), service);
  };
  // The order of platform::service::registrationOrder.
  add(name::connectivity, new DesktopConnectivity);
  add(name::deviceInfo, new DesktopDeviceInfo(machineIdPaths));
  add(name::filePicker, new DesktopFilePicker(dialogParent));
  add(name::fileSelector, new DesktopFileSelector(dialogParent));
  add(name::pushCore, new DesktopPushCore);
  add(name::pushMessaging, new DesktopPushMessaging);
  add(name::secureStorage,
      new DesktopSecureStorage(std::make_unique<QtKeychainBackend>(keychainService), options.keychainLimit));
  add(name::localNotifications, new DesktopLocalNotifications);
  add(name::packageInfo, new DesktopPackageInfo);
  add(name::pdfPrinting, new DesktopPdfPrinting(dialogParent));
  add(name::screens, new DesktopScreens);
  add(name::preferences, new DesktopPreferences(options.preferencesPath));
  add(name::sqlite, placeholderService(name::sqlite));
  add(name::sqliteNative, placeholderService(name::sqliteNative));
  add(name::thermalPrinters, new DesktopThermalPrinters);
  add(name::windowManager, new DesktopWindowManager(window));
}

int loadAndStartApp(platform::PlatformRegistry* registry, int argc, char** argv, QString* error) {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp.so"));
  auto* library = new QLibrary(beside);  // never unloaded
  if (!library->load()) {
    // Kept because the second attempt replaces the library's own error text; the final message
    // gives both reasons.
    const QString firstError = QFileInfo::exists(beside) ? library->errorString()
                                                         : QStringLiteral("%1 no existe").arg(beside);
    // A bare name lets QLibrary add the platform's prefix and suffix and leaves the search to the
    // system's loader, so App may also sit in a library folder.
    library->setFileName(QStringLiteral("App"));
    if (!library->load()) {
      if (error) *error = QStringLiteral("no se pudo cargar App: %1; %2").arg(firstError, library->errorString());
      return 3;
    }
  }
  auto entry = reinterpret_cast<MorviaAppEntry>(library->resolve(MORVIA_APP_ENTRY_NAME));
  if (!entry) {
    if (error) *error = QStringLiteral("App no exporta %1").arg(QLatin1String(MORVIA_APP_ENTRY_NAME));
    return 4;
  }
  int status = 0;
  // An exception from App's start becomes status 5 here, as the event loop is not running yet and
  // MorviaApplication::notify would not catch it.
  try {
    status = entry(registry, argc, argv);
  } catch (const std::exception& e) {
    if (error) *error = QStringLiteral("App falló al iniciar: %1").arg(QString::fromLocal8Bit(e.what()));
    return 5;
  } catch (...) {
    if (error) *error = QStringLiteral("App falló al iniciar");
    return 5;
  }
  // App's own non-zero status is returned unchanged, with a text that differs from those of the
  // failures above.
  if (status != 0 && error) *error = QStringLiteral("App no pudo iniciar (estado %1)").arg(status);
  return status;
}

int runProgram(int argc, char** argv) {
  // Comes first because the data folder's path below is built from the organisation and
  // application names set in its constructor.
  MorviaApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(true);
  // One program per data folder (the database, the log): a later start brings the
  // first one's window forward and ends.
  SingleInstance instance(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
  if (!instance.acquire()) {
    // False when no one answered in time; the message then does not promise a window. Either way
    // this start ends with status 0.
    const bool shown = instance.askOwnerToShow();
    std::fprintf(stderr, "Morvia: %s\n", qPrintable(shown ? SingleInstance::alreadyOpenMessage()
                                                            : QStringLiteral("Morvia ya está abierto.")));
    return 0;
  }
  // The registry outlives the window, so App's widgets can still reach services while
  // they are destroyed.
  platform::PlatformRegistry registry;
  MainWindow window;  // created hidden and held hidden until App shows it
  app.setRegistry(&registry);
  registerPlatformServices(&registry, &window);
  // The window is the connection's context: it is destroyed before the registry, which ends the
  // connection while the captured reference is still valid.
  QObject::connect(&instance, &SingleInstance::showRequested, &window, [&registry] {
    auto* manager = registry.get<platform::WindowManagerService>(QString::fromLatin1(platform::service::windowManager));
    // A request that finds the window hidden does nothing; showing it is left to App.
    if (manager && manager->isVisible()) manager->focus();
  });
  startWidgetProbe(&app);
  QString error;
  const int status = loadAndStartApp(&registry, argc, argv, &error);
  if (status != 0) {
    std::fprintf(stderr, "Morvia: %s\n", qPrintable(error));
    return status;
  }
  return app.exec();
}

}  // namespace morvia::runner
