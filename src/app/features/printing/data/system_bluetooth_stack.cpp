// The machine's Bluetooth: Qt Bluetooth for the radio and the RFCOMM links, and the
// Bluetooth service's object tree on the system bus for the paired devices (Qt lists
// devices only by scanning for them, which takes seconds and finds unpaired ones too).
#include "features/printing/domain/rfcomm_printers.h"

#include "platform/ready_future.h"

#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusPendingCallWatcher>

#ifdef MORVIA_HAVE_QT_BLUETOOTH
#include <QtBluetooth/QBluetoothAddress>
#include <QtBluetooth/QBluetoothHostInfo>
#include <QtBluetooth/QBluetoothLocalDevice>
#include <QtBluetooth/QBluetoothSocket>
#endif

namespace morvia {

namespace {

// The bus waits no longer than this for the Bluetooth service to answer.
constexpr int kBluezCallTimeoutMs = 3000;

// The paired devices among the objects of the Bluetooth service ("org.bluez"), in its order.
QList<platform::ThermalPrinter> pairedFromManagedObjects(const QDBusArgument& objects) {
  // The argument is a read cursor over a map of object path to a map of interface name to
  // properties. Every begin call needs its matching end call in the same nesting order, or the
  // reads that follow land on the wrong element.
  QList<platform::ThermalPrinter> paired;
  objects.beginMap();
  while (!objects.atEnd()) {
    objects.beginMapEntry();
    QDBusObjectPath path;
    objects >> path;
    objects.beginMap();
    while (!objects.atEnd()) {
      objects.beginMapEntry();
      QString interfaceName;
      QVariantMap properties;
      objects >> interfaceName >> properties;
      // The entry is closed before the filter below, so its `continue` leaves the cursor at the
      // next interface. A missing "Paired" property converts to false and drops the device.
      objects.endMapEntry();
      if (interfaceName != QLatin1String("org.bluez.Device1") || !properties.value(QStringLiteral("Paired")).toBool())
        continue;
      // A missing property reads as an empty string, so a device without an alias is listed under
      // its "Name", and under an empty name when it has neither. The address is uppercased:
      // "aa:bb:0c" would become "AA:BB:0C".
      const QString alias = properties.value(QStringLiteral("Alias")).toString();
      paired.append(platform::ThermalPrinter{platform::ThermalPrinterType::Bluetooth,
                                             alias.isEmpty() ? properties.value(QStringLiteral("Name")).toString() : alias,
                                             properties.value(QStringLiteral("Address")).toString().toUpper()});
    }
    objects.endMap();
    objects.endMapEntry();
  }
  objects.endMap();
  return paired;
}

#ifdef MORVIA_HAVE_QT_BLUETOOTH

// One RFCOMM connection whose outcomes reach the owner through the `Events` callbacks. `socket_`
// is null before open() and after close(), and the other methods rely on that to tell whether a
// link exists.
class QtRfcommLink final : public RfcommLink {
 public:
  using RfcommLink::RfcommLink;
  ~QtRfcommLink() override { close(); }

  void open(const QString& address, int channel, Events events) override {
    // The callbacks are stored and the signals connected before connectToService(), so an error
    // raised during that call already finds its handler.
    events_ = std::move(events);
    socket_ = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    connect(socket_, &QBluetoothSocket::connected, this, [this] {
      if (events_.connected) events_.connected();
    });
    // Socket errors and a disconnection by the printer both end in report(), so the owner has a
    // single failure callback to handle.
    connect(socket_, &QBluetoothSocket::errorOccurred, this, [this] { report(socket_->errorString()); });
    connect(socket_, &QBluetoothSocket::disconnected, this,
            [this] { report(QStringLiteral("la impresora Bluetooth cortó la conexión")); });
    // The signal comes once per chunk, but `drained` waits until the buffer is empty: 1000 bytes
    // leaving as 400, 400 and 200 raise it after the last chunk.
    connect(socket_, &QBluetoothSocket::bytesWritten, this, [this] {
      if (socket_->bytesToWrite() == 0 && events_.drained) events_.drained();
    });
    socket_->connectToService(QBluetoothAddress(address), static_cast<quint16>(channel));
  }

  void write(const QByteArray& bytes) override {
    if (!socket_) return;
    // A short count or -1 means the data was not fully accepted. It is reported as a failure, and
    // `drained` is not raised from this call.
    if (socket_->write(bytes) != bytes.size()) {
      report(socket_->errorString());
      return;
    }
    // This covers a write that leaves nothing buffered, such as an empty array, for which no
    // bytesWritten signal would follow. `drained` then runs before write() returns.
    if (socket_->bytesToWrite() == 0 && events_.drained) events_.drained();
  }

  void close() override {
    // The callbacks go first and the signals next, so abort() cannot report the owner's own close
    // as a failure. deleteLater() keeps the socket alive if close() was reached from one of its
    // signals, and the null pointer lets a second close() return early.
    events_ = Events();
    if (!socket_) return;
    socket_->disconnect(this);
    socket_->abort();
    socket_->deleteLater();
    socket_ = nullptr;
  }

 private:
  void report(const QString& error) {
    if (events_.failed) events_.failed(error);
  }

  QBluetoothSocket* socket_ = nullptr;
  Events events_;
};

#else

// Built without Qt Bluetooth: every link fails at once.
class QtRfcommLink final : public RfcommLink {
 public:
  using RfcommLink::RfcommLink;
  // The failure callback runs before open() returns, so the caller's state must be ready by then.
  void open(const QString&, int, Events events) override {
    if (events.failed) events.failed(QStringLiteral("Bluetooth no disponible en este equipo"));
  }
  void write(const QByteArray&) override {}
  void close() override {}
};

#endif

class SystemBluetoothStack final : public BluetoothStack {
 public:
  Future<bool> isPoweredOn() override {
#ifdef MORVIA_HAVE_QT_BLUETOOTH
    // One adapter that is not powered off is enough. With no adapter the loop does not run and the
    // answer is false.
    for (const QBluetoothHostInfo& adapter : QBluetoothLocalDevice::allDevices())
      if (QBluetoothLocalDevice(adapter.address()).hostMode() != QBluetoothLocalDevice::HostPoweredOff)
        return readyFuture(true);
#endif
    return readyFuture(false);
  }

  Future<QList<platform::ThermalPrinter>> pairedDevices() override {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return readyFuture(QList<platform::ThermalPrinter>());
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.bluez"), QStringLiteral("/"),
                                                       QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                       QStringLiteral("GetManagedObjects"));
    // The call does not block. The watcher has no parent, so it must delete itself once the reply
    // or the timeout arrives; the shared promise stays alive through the lambda after this method
    // has returned.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kBluezCallTimeoutMs));
    auto promise = std::make_shared<QPromise<QList<platform::ThermalPrinter>>>();
    promise->start();
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, promise] {
      QList<platform::ThermalPrinter> paired;
      const QDBusMessage reply = watcher->reply();
      // No Bluetooth service on this machine (or it did not answer) pairs nothing.
      if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        paired = pairedFromManagedObjects(reply.arguments().constFirst().value<QDBusArgument>());
      // The result has to be added before finish(), as a finished promise takes no more. It is
      // added after an error reply too, so the caller gets an empty list, not a failure.
      promise->addResult(paired);
      promise->finish();
      watcher->deleteLater();
    });
    return promise->future();
  }

  RfcommLink* createLink(QObject* parent) override { return new QtRfcommLink(parent); }
};

}  // namespace

std::shared_ptr<BluetoothStack> makeSystemBluetoothStack() { return std::make_shared<SystemBluetoothStack>(); }

}  // namespace morvia
