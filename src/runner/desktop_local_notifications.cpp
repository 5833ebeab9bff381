/*
 * Sends a desktop notification as a D-Bus Notify call and turns the asynchronous reply into a
 * future. The connection is the one given at construction or, failing that, the session bus taken
 * on the first call and kept in bus_. The future gives true when the server replies without an
 * error, and false when the bus is not connected or the call fails.
 */
#include "runner/desktop_local_notifications.h"

#include "platform/future.h"
#include "runner/ready_future.h"

#include <QtCore/QCoreApplication>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace morvia::runner {

DesktopLocalNotifications::DesktopLocalNotifications(std::optional<QDBusConnection> bus,
                                                     std::chrono::milliseconds limit, QObject* parent)
    : LocalNotificationsService(parent), bus_(std::move(bus)), limit_(limit) {}

DesktopLocalNotifications::~DesktopLocalNotifications() = default;

Future<bool> DesktopLocalNotifications::show(const QString& title, const QString& body) {
  if (!bus_) bus_ = QDBusConnection::sessionBus();
  if (!bus_->isConnected()) return readyFuture(false);

  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  call << QCoreApplication::applicationName()  // app_name
       << uint(0)                              // replaces_id
       << QString()                            // app_icon
       << title << body                        // summary, body
       << QStringList()                        // actions
       << QVariantMap()                        // hints
       << int(-1);                             // expire_timeout: the server's default
  auto shared = SharedPromise<bool>::create();
  QFuture<bool> future = shared->promise.future();
  // The limit becomes the D-Bus reply timeout. When it runs out the call ends as an error, so
  // finished still fires and the future settles.
  auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(call, int(limit_.count())), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [shared](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    // Only success or failure counts; the notification id in the reply is not read.
    shared->finish(!w->isError());
  });
  return future;
}

}  // namespace morvia::runner
