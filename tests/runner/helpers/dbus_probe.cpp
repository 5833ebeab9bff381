// Drives the real desktop services that need a session bus, for tests that run it under
// dbus-run-session (a private bus). Prints one line of "key=value" pairs.
//   morvia_dbus_probe keychain   reads a key from the real keychain (QtKeychain)
//   morvia_dbus_probe notify     shows a notification to a fake server on the same bus
#include "runner/desktop_local_notifications.h"
#include "runner/desktop_secure_storage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFutureWatcher>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>

#include <cstdio>

using namespace morvia;

namespace {

// The freedesktop notification server, as far as the service uses it.
class FakeNotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  QString lastSummary;
  QString lastBody;

 public Q_SLOTS:
  // The parameter types make up the D-Bus signature susssasa{sv}i that callers of Notify use, so
  // changing one, even an unnamed one, would stop the call from reaching this slot.
  uint Notify(const QString&, uint, const QString&, const QString& summary, const QString& body, const QStringList&,
              const QVariantMap&, int) {
    lastSummary = summary;
    lastBody = body;
    // The reply is the notification's id, which the protocol requires to be above zero.
    return 42;
  }
};

const char* statusName(platform::SecureStorageResult::Status status) {
  switch (status) {
    case platform::SecureStorageResult::Status::Ok: return "ok";
    case platform::SecureStorageResult::Status::NotFound: return "notfound";
    case platform::SecureStorageResult::Status::Unavailable: return "unavailable";
  }
  return "?";
}

// Turns an asynchronous answer into a plain return value by running a nested event loop, so timers
// and D-Bus calls on this thread are still served during the wait. It needs the QCoreApplication
// from main and has no time limit of its own.
template <class T>
T await(QFuture<T> future) {
  QFutureWatcher<T> watcher;
  QEventLoop loop;
  // Connected before setFuture so the signal can't be missed. A future that is already finished
  // skips the loop; one that finishes just before exec still has its event queued, which then
  // quits the loop.
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(future);
  if (!future.isFinished()) loop.exec();
  return future.result();
}

// Returns 0 whatever the keychain answered: the outcome is in the printed status, with the time
// taken beside the storage's limit for comparison.
int probeKeychain() {
  runner::DesktopSecureStorage storage(std::make_unique<runner::QtKeychainBackend>(QStringLiteral("MorviaTest/Probe")));
  QElapsedTimer clock;
  clock.start();
  const platform::SecureStorageResult result = await(storage.read(QStringLiteral("morvia_device_key_v1")));
  std::printf("status=%s elapsed_ms=%lld limit_ms=%lld detail=%s\n", statusName(result.status),
              static_cast<long long>(clock.elapsed()), static_cast<long long>(storage.limit().count()),
              qPrintable(result.detail));
  return 0;
}

int probeNotify() {
  // A named connection apart from the default one gives the server its own address on the bus.
  QDBusConnection server = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-server"));
  FakeNotificationServer fake;
  // The object is exported before the name is claimed, so whoever sees the name finds it ready. A
  // name already owned on this bus also ends in setup=failed.
  if (!server.isConnected() || !server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                                      QDBusConnection::ExportAllSlots) ||
      !server.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    std::printf("setup=failed\n");
    return 1;
  }
  runner::DesktopLocalNotifications notifications;
  const bool shown = await(notifications.show(QStringLiteral("Venta sincronizada"), QStringLiteral("Folio 123")));
  // Notify filled these fields while await ran the loop; they stay empty if no call arrived.
  std::printf("shown=%d summary=%s body=%s\n", shown ? 1 : 0, qPrintable(fake.lastSummary), qPrintable(fake.lastBody));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("MorviaTest"));
  QCoreApplication::setApplicationName(QStringLiteral("Probe"));
  const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  // Stays 2, with nothing printed, when the argument is absent or unknown; 1 means the fake server
  // could not be set up.
  int status = 2;
  if (what == QLatin1String("keychain")) status = probeKeychain();
  else if (what == QLatin1String("notify")) status = probeNotify();
  std::fflush(stdout);
  return status;
}

#include "dbus_probe.moc"
