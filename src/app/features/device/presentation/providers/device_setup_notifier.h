#pragma once
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/device/domain/entities/store_entity.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace morvia {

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
  explicit DeviceSetupNotifier(Scope& scope, QObject* parent = nullptr);

  // LoadingStores, then Ready or Failure without stores. The organisation id is not
  // needed: the server takes it from the session token.
  QFuture<void> loadStores(const QString& orgId);
  // Registering, then Success (the record saved and published, the signing certificate
  // asked for) or Failure with the stores on screen. Completes with the outcome in the
  // state; never fails.
  QFuture<void> registerDevice(const QString& name, const StoreEntity& store, const QList<StoreEntity>& stores);

 private:
  void refreshSigningCert();

  Scope& scope_;
};

inline const Provider<DeviceSetupNotifier> deviceSetupNotifierProvider{
    [](Scope& scope) { return std::make_shared<DeviceSetupNotifier>(scope); }, "deviceSetupNotifierProvider"};

}  // namespace morvia
