#include "runner/runner.h"

#include "platform/platform_registry.h"
#include "runner/desktop_window_manager.h"
#include "runner/morvia_application.h"

#include <QtCore/QDir>
#include <QtCore/QLibrary>

#include <cstdio>

namespace morvia::runner {

void registerPlatformServices(platform::PlatformRegistry* registry, MainWindow* window) {
  registry->registerService(QString::fromLatin1(platform::service::windowManager), new DesktopWindowManager(window));
}

int loadAndStartApp(platform::PlatformRegistry* registry, int argc, char** argv, QString* error) {
  const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libApp.so"));
  auto* library = new QLibrary(beside);  // never unloaded
  if (!library->load()) {
    const QString firstError = library->errorString();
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
  const int status = entry(registry, argc, argv);
  if (status != 0 && error) *error = QStringLiteral("App no pudo iniciar (estado %1)").arg(status);
  return status;
}

int runProgram(int argc, char** argv) {
  MorviaApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(true);
  MainWindow window;
  platform::PlatformRegistry registry;
  app.setRegistry(&registry);
  registerPlatformServices(&registry, &window);
  QString error;
  const int status = loadAndStartApp(&registry, argc, argv, &error);
  if (status != 0) {
    std::fprintf(stderr, "Morvia: %s\n", qPrintable(error));
    return status;
  }
  return app.exec();
}

}  // namespace morvia::runner
