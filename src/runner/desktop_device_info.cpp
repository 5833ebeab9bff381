/*
 * Answers questions about the machine from Qt's system information and the machine id files. The
 * GUID is derived by systemGuid(), which walks the configured paths, hashes the first usable id
 * through guidFor() and keeps the result; the other answers are looked up on each call.
 */
#include "runner/desktop_device_info.h"

#include <QtCore/QFile>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QSysInfo>

namespace morvia::runner {

namespace {
// Fixed for good: changing it changes every terminal's fingerprint.
constexpr char kGuidKey[] = "cl.morvia.Morvia/system-guid/v1";
}  // namespace

QStringList DesktopDeviceInfo::defaultMachineIdPaths() {
  return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

DesktopDeviceInfo::DesktopDeviceInfo(QStringList machineIdPaths, QObject* parent)
    : DeviceInfoService(parent), paths_(std::move(machineIdPaths)) {}

QString DesktopDeviceInfo::guidFor(const QByteArray& machineId) {
  // Trimming comes before hashing, so an id read with a trailing newline gives the same GUID as
  // the bare id. A blank id gives an empty string, never the hash of nothing, which machines
  // without an id would share.
  const QByteArray id = machineId.trimmed();
  if (id.isEmpty()) return {};
  return QString::fromLatin1(
      QMessageAuthenticationCode::hash(id, QByteArray(kGuidKey), QCryptographicHash::Sha256).toHex());
}

QString DesktopDeviceInfo::systemGuid() const {
  // An unset optional means "not looked up yet", while a set but empty string means "no id found".
  // A failed search is therefore remembered too and not repeated.
  if (!guid_) {
    QString guid;
    // Paths are tried in order; a file that cannot be opened or holds only white space passes the
    // search on to the next one.
    for (const QString& path : paths_) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) continue;
      // The read is capped at 4096 bytes, whatever the file's size.
      guid = guidFor(file.read(4096));
      if (!guid.isEmpty()) break;
    }
    guid_ = guid;
  }
  return *guid_;
}

QString DesktopDeviceInfo::computerName() const { return QSysInfo::machineHostName(); }
QString DesktopDeviceInfo::osName() const { return QSysInfo::prettyProductName(); }
QString DesktopDeviceInfo::osVersion() const {
  const QString version = QSysInfo::productVersion();
  // Qt answers "unknown" when the system states no product version; the kernel version then stands
  // in.
  return version == QLatin1String("unknown") ? QSysInfo::kernelVersion() : version;
}

}  // namespace morvia::runner
