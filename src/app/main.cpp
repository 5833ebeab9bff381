#include "app_entry.h"

#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/boot_marker.h"
#include "core/diagnostics/error_capture.h"
#include "core/widgets/visible_error.h"
#include "platform/window_manager_service.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFontDatabase>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace morvia {

namespace {

void loadBundledFonts() {
  static bool loaded = false;
  if (loaded) return;
  loaded = true;
  for (const char* weight : {"Regular", "Medium", "SemiBold", "Bold"}) {
    const QString path = QStringLiteral(":/fonts/DMSans-%1.ttf").arg(QLatin1String(weight));
    if (QFontDatabase::addApplicationFont(path) < 0) qWarning("No se pudo cargar la fuente %s", qPrintable(path));
  }
  QFont base(QStringLiteral("DM Sans"));
  base.setPointSizeF(10.5);
  QApplication::setFont(base);
}

QWidget* buildPlaceholder() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("PlaceholderPage"));
  auto* layout = new QVBoxLayout(page);
  auto* title = new QLabel(QStringLiteral("Morvia"));
  title->setObjectName(QStringLiteral("PlaceholderTitle"));
  QFont f = title->font();
  f.setPointSizeF(28);
  f.setWeight(QFont::Bold);
  title->setFont(f);
  auto* subtitle = new QLabel(QStringLiteral("Punto de venta y back office"));
  layout->addStretch();
  layout->addWidget(title, 0, Qt::AlignHCenter);
  layout->addWidget(subtitle, 0, Qt::AlignHCenter);
  layout->addStretch();
  return page;
}

}  // namespace

int startApp(platform::PlatformRegistry* registry, const QStringList& arguments) {
  installErrorCapture(registry);
  BootMarker::begin();
  AppLogger::info(QStringLiteral("boot"), QStringLiteral("argumentos: ") + arguments.join(QLatin1Char(' ')));
  loadBundledFonts();

  BootMarker::phase(QStringLiteral("window"));
  auto* windowManager = registry ? registry->get<platform::WindowManagerService>(platform::service::windowManager) : nullptr;
  if (!windowManager) {
    AppLogger::error(QStringLiteral("boot"), QStringLiteral("no hay gestor de ventanas registrado"));
    return 2;
  }
  BootMarker::phase(QStringLiteral("run_app"));
  windowManager->setRootWidget(buildGuarded(buildPlaceholder));
  windowManager->show();
  windowManager->focus();
  return 0;
}

}  // namespace morvia
