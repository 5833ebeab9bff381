/*
 * Drives the enrolment page through its states: a store load ends in ready or failure, an
 * enrolment goes from registering to success or failure. An enrolment runs fingerprint,
 * registration and local save as one chain, then starts two pulls that it does not wait for. The
 * outcome is published as state, so that is where a page reads it.
 */
#include "features/device/presentation/providers/device_setup_notifier.h"

#include "core/diagnostics/app_logger.h"
#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "features/device/domain/entities/device_exception.h"
#include "features/device/domain/entity_sync_runner.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/device/presentation/providers/device_providers.h"

namespace morvia {

namespace {

const QString kTag = QStringLiteral("device");

// Text for the log: message "timeout" with detail "10 s" gives "timeout (10 s)", and without a
// detail the message stands alone.
QString describe(const Failure& failure) {
  return failure.detail().isEmpty() ? failure.message() : failure.message() + QStringLiteral(" (") + failure.detail() + QLatin1Char(')');
}

}  // namespace

std::shared_ptr<DeviceSetupNotifier> makeDeviceSetupNotifier(Scope& scope) {
  DeviceSetupNotifier::Deps deps;
  deps.getStores = scope.read(getStoresProvider);
  deps.registerDevice = scope.read(registerDeviceProvider);
  // Keeps the scope by reference and reads it at each enrolment, so the scope must outlive the
  // notifier.
  deps.fingerprint = [&scope] { return scope.read(fingerprintServiceProvider); };
  deps.deviceInfo = scope.read(deviceInfoProvider);
  deps.session = scope.read(sessionProvider);
  deps.entitySync = scope.read(entitySyncRunnerProvider);
  return std::make_shared<DeviceSetupNotifier>(std::move(deps));
}

DeviceSetupNotifier::DeviceSetupNotifier(Deps deps, QObject* parent)
    : Notifier<DeviceSetupState>(DeviceSetupState::loadingStores(), parent), deps_(std::move(deps)) {}

Future<void> DeviceSetupNotifier::loadStores(const QString& /*orgId*/) {
  setState(DeviceSetupState::loadingStores());
  return thenOnUi(
      attempt([this] { return (*deps_.getStores)(); }), this,
      [this](QList<StoreEntity> stores) { setState(DeviceSetupState::ready(std::move(stores))); },
      [this](const Failure& failure) {
        // Passing no stores marks this as a failed load. Only a store exception's own message is
        // shown; anything else gets the general text.
        setState(DeviceSetupState::failure(std::nullopt, StoreException::isStoreException(failure)
                                                             ? failure.message()
                                                             : QStringLiteral("Error inesperado al cargar las tiendas.")));
      });
}

Future<void> DeviceSetupNotifier::registerDevice(const QString& name, const StoreEntity& store,
                                                  const QList<StoreEntity>& stores) {
  // The stores travel on through registering and failure, so the form can be drawn again without
  // another load.
  setState(DeviceSetupState::registering(stores));
  auto registered = attempt([this, name, store] {
    const QString fingerprint = deps_.fingerprint()->getFingerprint();
    return (*deps_.registerDevice)(fingerprint, name, store);
  });
  // Saves the record that registration returned, not the form's input. Success is published only
  // after this save.
  auto saved = thenOnUi(registered, this,
                        [this](DeviceInfoEntity record) { return deps_.deviceInfo->save(record); });
  return thenOnUi(
      saved, this,
      [this] {
        refreshAfterEnrolment();
        setState(DeviceSetupState::success());
      },
      [this, stores](const Failure& failure) {
        if (DeviceException::isDeviceException(failure)) {
          AppLogger::error(kTag, QStringLiteral("registro rechazado: ") + failure.message());
          setState(DeviceSetupState::failure(stores, failure.message()));
        } else {
          AppLogger::error(kTag, QStringLiteral("registro: ") + describe(failure));
          setState(DeviceSetupState::failure(stores, QStringLiteral("Error inesperado al registrar el dispositivo.")));
        }
      });
}

void DeviceSetupNotifier::refreshAfterEnrolment() {
  // Both arrive with the next pull anyway: this only brings them sooner, so neither their
  // results nor their failures concern the enrolment. Without it a new terminal has no
  // signing material and sells at catalogue prices until the next scheduled pull (the
  // sign-in's pull ran before the terminal had a device id, so it skipped the price list).
  try {
    const auto session = deps_.session->session();
    const QString orgId = session ? session->orgId : QString();
    if (orgId.isEmpty()) return;
    // The lambda borrows entity and orgId, so it must run before attempt returns. Each entity has
    // its own unawaited run, so neither waits for the other.
    for (const QString& entity : {QStringLiteral("sii_cert"), QStringLiteral("price_lists")})
      runUnawaited(attempt([&] { return deps_.entitySync->runEntity(entity, orgId); }), this,
                   QStringLiteral("[Dispositivo] sincronización tras registro: ") + entity, {});
  } catch (...) {
    // Logged and dropped: an exception leaving this method would skip the success state although
    // the record is already saved.
    AppLogger::error(kTag, QStringLiteral("sincronización tras registro: ") +
                               describe(Failure::from(std::current_exception())));
  }
}

}  // namespace morvia
