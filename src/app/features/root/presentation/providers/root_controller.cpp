/*
 * Reacts to the update, session and device notifiers and to the stream of rejected tokens. The
 * session handler compares the new state with the one kept from the previous run, and from that
 * decides on remote sign-out and on starting or stopping the organisation's services. All three
 * notifier handlers end up testing boot readiness, so the order in which the parts finish loading
 * doesn't matter.
 */
#include "features/root/presentation/providers/root_controller.h"

#include "core/diagnostics/app_logger.h"
#include "core/diagnostics/boot_marker.h"
#include "core/providers/future_steps.h"

namespace morvia {

RootController::RootController(RootControllerDeps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {}

RootController::~RootController() { rejections_.cancel(); }

// Connects first and then calls each handler by hand, since a state that was already loaded would
// send no signal. Call it once: a second call would connect the handlers again.
void RootController::start() {
  if (deps_.startupUpdate) connect(deps_.startupUpdate, &NotifierBase::changed, this, &RootController::onUpdateChanged);
  connect(deps_.session.get(), &NotifierBase::changed, this, &RootController::onSessionChanged);
  if (deps_.deviceInfo) connect(deps_.deviceInfo, &NotifierBase::changed, this, &RootController::onDeviceChanged);

  rejections_ = deps_.sessionRejections.listen(this, [this](const QString& token) {
    const auto current = deps_.session->session();
    // A rejection of an older token leaves a newer session alone.
    if (current && current->sessionToken == token) deps_.session->clear();
  });

  onUpdateChanged();
  onSessionChanged();
  onDeviceChanged();
}

// Gives no organisation for a state without a value, for a signed-out one and for a session whose
// orgId is empty, so the caller treats the three alike.
std::optional<QString> RootController::orgOf(const SessionState& state) {
  if (!state.hasValue() || !state.value().has_value()) return std::nullopt;
  const QString org = state.value()->orgId;
  if (org.isEmpty()) return std::nullopt;
  return org;
}

void RootController::onUpdateChanged() { checkBootReadiness(); }

void RootController::onSessionChanged() {
  // Copied before previousSession_ is overwritten, because the sign-out and the organisation
  // comparison below both need the old state.
  const SessionState previous = previousSession_;
  const SessionState next = deps_.session->state();
  previousSession_ = next;

  // Every session that ends is signed out on the server, without waiting for it.
  if (previous.hasValue() && previous.value().has_value()) {
    const QString token = previous.value()->sessionToken;
    // True only for a loaded, empty session; a state without a value, such as a failed load,
    // doesn't count as an end.
    const bool ended = next.hasValue() && !next.value().has_value();
    if (!token.isEmpty() && ended && deps_.remoteSignOut) deps_.remoteSignOut(token);
  }

  if (next.hasError()) {
    AppLogger::error(QStringLiteral("boot"), QStringLiteral("sesión: ") + next.error().message(), next.error().detail());
  }
  checkBootReadiness();

  // A state that failed without a value neither starts nor stops anything.
  if (next.hasError() && !next.hasValue()) return;
  if (next.isLoading()) return;
  const auto before = orgOf(previous);
  const auto after = orgOf(next);
  // A session change within the same organisation leaves the services running. At start-up the
  // previous state is loading, so a signed-in "A" compares as none against "A" and starts them.
  if (before == after) return;
  auto& s = *deps_.services;
  if (!after) {
    s.syncWatch->stop();
    s.backgroundSyncPoller->stop();
    s.connectivitySyncTrigger->stop();
    s.notificationPoller->stop();
    s.desktopNotifications->stop();
    s.pushNotifications->stop();
    return;
  }
  // The first pass runs on its own; its failure is logged and the pollers try again.
  runUnawaited(attempt([&] { return s.syncCoordinator->runOnStartup(*after); }), this,
               QStringLiteral("[Sync] primera pasada"), {});
  s.syncWatch->start(*after);
  s.backgroundSyncPoller->start(*after);
  s.connectivitySyncTrigger->start(*after);
  s.notificationPoller->start(*after);
  s.desktopNotifications->start(*after);
  s.pushNotifications->start(*after);
}

void RootController::onDeviceChanged() {
  if (deps_.deviceInfoStatus) {
    const DeviceInfoStatus status = deps_.deviceInfoStatus();
    if (status.error) {
      AppLogger::error(QStringLiteral("boot"), QStringLiteral("base local / dispositivo: ") + status.error->message(),
                       status.error->detail());
    }
  }
  checkBootReadiness();
}

// Passes once the update, the session and the device have each loaded; a missing callback counts
// as not ready. A signed-out session is enough, as its state has a value. Later changes reach
// BootMarker::ok() again.
void RootController::checkBootReadiness() {
  if (!deps_.updatePassed || !deps_.updatePassed()) return;
  if (!deps_.session->state().hasValue()) return;
  if (!deps_.deviceInfoStatus || !deps_.deviceInfoStatus().hasValue) return;
  BootMarker::ok();
}

}  // namespace morvia
