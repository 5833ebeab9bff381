#pragma once
#include "platform/device_info_service.h"

#include <QtCore/QStringList>

#include <optional>

namespace morvia::runner {

// Device information for Linux. The system GUID is an HMAC-SHA256 of the machine id
// (/etc/machine-id, else /var/lib/dbus/machine-id) under a key of this application, as
// 64 lowercase hex digits: stable per machine, and it never discloses the machine id
// itself (which systemd asks applications not to expose).
class DesktopDeviceInfo : public platform::DeviceInfoService {
  Q_OBJECT
 public:
  static QStringList defaultMachineIdPaths();

  explicit DesktopDeviceInfo(QStringList machineIdPaths = defaultMachineIdPaths(), QObject* parent = nullptr);

  QString systemGuid() const override;
  QString computerName() const override;
  QString osName() const override;
  QString osVersion() const override;

  // The GUID for a given machine id (surrounding white space ignored); empty for an empty id.
  static QString guidFor(const QByteArray& machineId);

 private:
  QStringList paths_;
  mutable std::optional<QString> guid_;
};

}  // namespace morvia::runner
