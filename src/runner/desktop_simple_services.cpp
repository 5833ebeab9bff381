/*
 * Supplies application details, the list of screens and push messaging for the desktop.
 * Application details come from the application object and build-time constants. Screen changes of
 * several kinds are merged into one signal without details, after which listeners call screens()
 * again for the current state. Push messaging has no implementation here: its calls finish at once
 * with a negative or empty result, so callers need no special case.
 */
#include "runner/desktop_simple_services.h"

#include "platform/future.h"
#include "runner/ready_future.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <stdexcept>

#ifndef MORVIA_BUILD_NUMBER
#define MORVIA_BUILD_NUMBER "1"
#endif

namespace morvia::runner {

using namespace platform;

QString DesktopPackageInfo::appName() const { return QCoreApplication::applicationName(); }
QString DesktopPackageInfo::packageName() const { return QString::fromLatin1(kPackageName); }
QString DesktopPackageInfo::version() const { return QStringLiteral(MORVIA_VERSION); }
QString DesktopPackageInfo::buildNumber() const { return QStringLiteral(MORVIA_BUILD_NUMBER); }

DesktopScreens::DesktopScreens(QObject* parent) : ScreensService(parent) {
  // Screens exist only under a QGuiApplication. Under a plain core application nothing is
  // connected, and screens() returns an empty list.
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (!app) return;
  connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
    // A new screen needs its own geometry connections, as the loop below covers only those present
    // at construction. A removed screen takes its connections with it.
    watch(screen);
    Q_EMIT screensChanged();
  });
  connect(app, &QGuiApplication::screenRemoved, this, &ScreensService::screensChanged);
  connect(app, &QGuiApplication::primaryScreenChanged, this, &ScreensService::screensChanged);
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
}

void DesktopScreens::watch(QScreen* screen) {
  connect(screen, &QScreen::geometryChanged, this, &ScreensService::screensChanged);
  connect(screen, &QScreen::availableGeometryChanged, this, &ScreensService::screensChanged);
}

QList<ScreenInfo> DesktopScreens::screens() const {
  QList<ScreenInfo> out;
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    ScreenInfo info{screen->name(), screen->geometry(), screen->availableGeometry(), screen->devicePixelRatio(),
                    screen == primary};
    // The primary screen always comes first and the others keep their order: A, B, C with B
    // primary gives B, A, C.
    if (info.primary) out.prepend(info);
    else out.append(info);
  }
  return out;
}

Future<bool> DesktopPushCore::initialize() { return readyFuture(false); }

Future<PushPermission> DesktopPushMessaging::requestPermission() { return readyFuture(PushPermission::Denied); }
Future<QString> DesktopPushMessaging::token() { return readyFuture(QString()); }
Future<void> DesktopPushMessaging::deleteToken() { return readyFuture(); }
// An empty optional means that no push message opened the application.
Future<std::optional<PushMessage>> DesktopPushMessaging::initialMessage() {
  return readyFuture(std::optional<PushMessage>());
}

}  // namespace morvia::runner
