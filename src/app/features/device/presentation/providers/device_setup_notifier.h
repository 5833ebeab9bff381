#pragma once
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

class DeviceFingerprintService;
class DeviceInfoNotifier;
class EntitySyncRunner;
class GetStores;
class RegisterDevice;
class SessionNotifier;

// The enrolment page's state: loading the stores, ready with them, registering,
// done, or failed. A failure without stores is a failed store load (the page offers
// "Reintentar"); one with stores is a refused enrolment (the form stays usable).
struct DeviceSetupState {
  enum class Kind { LoadingStores, Ready, Registering, Success, Failure };

  Kind kind = Kind::LoadingStores;
  std::optional<QList<StoreEntity>> stores;  // Ready and Registering always; Failure when refused
  QString message;                           // Failure

  static DeviceSetupState loadingStores() { return {}; }
  static DeviceSetupState ready(QList<StoreEntity> stores) { return {Kind::Ready, std::move(stores), {}}; }
  static DeviceSetupState registering(QList<StoreEntity> stores) { return {Kind::Registering, std::move(stores), {}}; }
  static DeviceSetupState success() { return {Kind::Success, std::nullopt, {}}; }
  static DeviceSetupState failure(std::optional<QList<StoreEntity>> stores, QString message) {
    return {Kind::Failure, std::move(stores), std::move(message)};
  }
};

// Loads the organisation's stores and enrols the machine in the chosen one. Lives as
// long as the process, so its last state remains until the page loads again.
class DeviceSetupNotifier : public Notifier<DeviceSetupState> {
 public:
  struct Deps {
    std::shared_ptr<GetStores> getStores;
    std::shared_ptr<RegisterDevice> registerDevice;
    // Asked for at enrolment only: a machine without the platform's device service can
    // still list the stores.
    std::function<std::shared_ptr<DeviceFingerprintService>()> fingerprint;
    std::shared_ptr<DeviceInfoNotifier> deviceInfo;
    std::shared_ptr<SessionNotifier> session;
    std::shared_ptr<EntitySyncRunner> entitySync;
  };

  explicit DeviceSetupNotifier(Deps deps, QObject* parent = nullptr);

  // LoadingStores, then Ready or Failure without stores. The organisation id is not
  // needed: the server takes it from the session token.
  [[nodiscard]] Future<void> loadStores(const QString& orgId);
  // Registering, then Success (the record saved and published, the signing certificate
  // and the store's price list asked for) or Failure with the stores on screen. Completes
  // with the outcome in the state; never fails.
  [[nodiscard]] Future<void> registerDevice(const QString& name, const StoreEntity& store, const QList<StoreEntity>& stores);

 private:
  void refreshAfterEnrolment();

  Deps deps_;
};

std::shared_ptr<DeviceSetupNotifier> makeDeviceSetupNotifier(Scope& scope);
inline const Provider<DeviceSetupNotifier> deviceSetupNotifierProvider{makeDeviceSetupNotifier,
                                                                        "deviceSetupNotifierProvider"};

}  // namespace morvia
