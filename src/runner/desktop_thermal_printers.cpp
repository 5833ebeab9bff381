/*
 * Lists the USB ticket printers of a device folder and writes bytes to one of them. listPrinters
 * filters the folder's entries by name, labels them through nameFromDeviceId and puts the device
 * path in the address; printBytes later takes that address back and checks it against the same
 * folder and name pattern. Both do their file work on the background pool, while requests for
 * another printer type are answered at once.
 */
#include "runner/desktop_thermal_printers.h"

#include "platform/background_pool.h"
#include "platform/future.h"
#include "platform/ready_future.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <stdexcept>

namespace morvia::runner {

using platform::ThermalPrinter;
using platform::ThermalPrinterType;

namespace {

const QRegularExpression& lpDeviceName() {
  static const QRegularExpression re(QStringLiteral("^lp[0-9]+$"));
  return re;
}

// Thrown inside the pool job, the exception is kept by the future and reaches whoever asks for its
// result.
[[noreturn]] void usbFailure(const QString& text) { throw std::runtime_error(text.toStdString()); }

}  // namespace

const char* const DesktopThermalPrinters::kBluetoothUnavailable =
    "las impresoras Bluetooth no están disponibles en este equipo";

DesktopThermalPrinters::DesktopThermalPrinters(QString deviceFolder, QString classFolder, QObject* parent)
    : ThermalPrintersService(parent), deviceFolder_(std::move(deviceFolder)), classFolder_(std::move(classFolder)) {}

QString DesktopThermalPrinters::nameFromDeviceId(const QString& ieee1284Id) {
  QString maker, model;
  for (const QString& field : ieee1284Id.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // Splits at the first colon, so a value may hold further colons; when a key comes twice the
    // later one wins.
    const auto colon = field.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString key = field.left(colon).trimmed().toUpper();
    const QString value = field.mid(colon + 1).trimmed();
    if (key == QLatin1String("MFG") || key == QLatin1String("MANUFACTURER")) maker = value;
    if (key == QLatin1String("MDL") || key == QLatin1String("MODEL")) model = value;
  }
  // With one part missing the join leaves a stray space, which the trim removes: " TM-T20II"
  // becomes "TM-T20II".
  return QStringList{maker, model}.join(QLatin1Char(' ')).trimmed();
}

Future<bool> DesktopThermalPrinters::isBluetoothOn() { return readyFuture(false); }
Future<bool> DesktopThermalPrinters::checkBluetoothPermissions() { return readyFuture(false); }

Future<QList<ThermalPrinter>> DesktopThermalPrinters::listPrinters(ThermalPrinterType type) {
  if (type != ThermalPrinterType::Usb) return readyFuture(QList<ThermalPrinter>());
  // The folders are copied into the job, so it does not depend on this object still being alive.
  return QtConcurrent::run(backgroundPool(), [deviceFolder = deviceFolder_, classFolder = classFolder_] {
    // Device nodes are listed under QDir::System; QDir::Files alone would leave them out.
    QStringList names = QDir(deviceFolder).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return !lpDeviceName().match(n).hasMatch(); }),
                names.end());
    // In number order (lp2 before lp10), which a collator gives only with ICU.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.mid(2).toLongLong() < b.mid(2).toLongLong(); });
    QList<ThermalPrinter> printers;
    for (const QString& name : names) {
      QFile id(classFolder + QLatin1Char('/') + name + QStringLiteral("/device/ieee1284_id"));
      // A printer whose identity cannot be read stays in the list with an empty name.
      const QString identity = id.open(QIODevice::ReadOnly) ? QString::fromLatin1(id.readAll()) : QString();
      printers.append(ThermalPrinter{ThermalPrinterType::Usb, nameFromDeviceId(identity),
                                     deviceFolder + QLatin1Char('/') + name});
    }
    return printers;
  });
}

Future<bool> DesktopThermalPrinters::connectPrinter(const ThermalPrinter& printer) {
  return readyFuture(printer.type == ThermalPrinterType::Usb);
}

Future<void> DesktopThermalPrinters::printBytes(const ThermalPrinter& printer, const QByteArray& bytes) {
  if (printer.type != ThermalPrinterType::Usb)
    return failedFuture<void>(std::make_exception_ptr(std::runtime_error(kBluetoothUnavailable)));
  // The address comes from the stored choice: it must name a printer device of the
  // folder, so that nothing else on the machine is ever written to.
  const QFileInfo target(printer.address);
  // With the default folder, /dev/usb/lp0 passes, /dev/sda fails on the folder and
  // /dev/usb/hiddev0 on the name.
  if (target.absolutePath() != QDir(deviceFolder_).absolutePath() || !lpDeviceName().match(target.fileName()).hasMatch())
    return failedFuture<void>(std::make_exception_ptr(
        std::runtime_error(QStringLiteral("dirección no válida: %1").arg(printer.address).toStdString())));
  return QtConcurrent::run(backgroundPool(), [path = target.absoluteFilePath(), bytes] {
    QFile device(path);
    if (!device.exists()) usbFailure(QStringLiteral("la impresora %1 no está conectada").arg(path));
    // ExistingOnly keeps a device unplugged since the check above from being created as an
    // ordinary file.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered | QIODevice::ExistingOnly))
      usbFailure(QStringLiteral("no se pudo abrir %1: %2").arg(path, device.errorString()));
    qint64 written = 0;
    // A write may take fewer bytes than offered: of 10000, a first write of 4096 leaves 5904 for
    // the next. Zero counts as a failure, or the loop might never end.
    while (written < bytes.size()) {
      const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
      if (n <= 0) usbFailure(QStringLiteral("no se pudo escribir en %1: %2").arg(path, device.errorString()));
      written += n;
    }
  });
}

}  // namespace morvia::runner
