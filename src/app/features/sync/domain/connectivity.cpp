/*
 * Follows the network state from the platform service up to a single online flag.
 * PlatformConnectivityMonitor turns the service's boolean into a list of kinds, ConnectivityStatus
 * merges the first check with later changes and keeps the latest result, and IsOnlineNotifier
 * reduces that to a bool. The providers at the end build this chain, each reading the one below
 * it.
 */
#include "features/sync/domain/connectivity.h"

#include "core/providers/on_ui.h"
#include "core/providers/platform_providers.h"
#include "platform/connectivity_service.h"

#include <algorithm>

namespace morvia {

namespace {

const QString kNoNetworkKind = QStringLiteral("none");

ConnectivityResult resultForOnline(bool online) {
  return {online ? QStringLiteral("other") : kNoNetworkKind};
}

}  // namespace

// One kind other than "none" is enough to be online, so {"none", "other"} is not offline. An empty
// result is offline, as all_of holds for an empty range.
bool isOfflineResult(const ConnectivityResult& result) {
  return std::all_of(result.begin(), result.end(), [](const QString& kind) { return kind == kNoNetworkKind; });
}

// A null service is accepted: no change is ever reported and checkConnectivity() fails.
PlatformConnectivityMonitor::PlatformConnectivityMonitor(platform::ConnectivityService* service) : service_(service) {
  if (service_)
    QObject::connect(service_, &platform::ConnectivityService::onlineChanged, this,
                     [this](bool online) { changes_.add(resultForOnline(online)); });
}

Future<ConnectivityResult> PlatformConnectivityMonitor::checkConnectivity() {
  if (!service_)
    return failedFuture<ConnectivityResult>(Failure(QStringLiteral("sin monitor de conectividad")));
  return readyFuture(resultForOnline(service_->isOnline()));
}

ConnectivityStatus::ConnectivityStatus(std::shared_ptr<ConnectivityMonitor> monitor) : monitor_(std::move(monitor)) {
  // Listening starts before the check, so a change that arrives while it runs is not missed.
  subscription_ = monitor_->changes().listen(this, [this](const ConnectivityResult& result) {
    // Drops a repeat of the last change. The check's answer is not recorded here, so a first
    // change equal to it is still published.
    if (changeSeen_ && lastChange_ == result) return;
    changeSeen_ = true;
    lastChange_ = result;
    publish(result);
  });
  QFuture<ConnectivityResult> check = monitor_->checkConnectivity();
  // The state stays as it was until the monitor reports a change.
  const FailureSink failed = reportFailure(QStringLiteral("[Conectividad] comprobación inicial"));
  // A monitor that knows at once is taken at once, so the first readers see its answer.
  if (check.isFinished() && !check.isCanceled()) {
    // result() rethrows an exception stored in the future. Catching it lets construction go on,
    // with latest_ still empty.
    try {
      if (check.resultCount() > 0) publish(check.result());
    } catch (...) {
      failed(Failure::from(std::current_exception()));
    }
    return;
  }
  onUi(
      check, this,
      [this](const ConnectivityResult& result) {
        // A change reported before the check answered is newer than the answer.
        if (changeSeen_) return;
        publish(result);
      },
      failed);
}

void ConnectivityStatus::publish(const ConnectivityResult& result) {
  // Stored before it is sent, so a listener that reads latest() finds the new result.
  latest_ = result;
  results_.add(result);
}

// Assumes online until a result is known. The base is initialised before status_, so status is
// still valid here and moved only afterwards.
IsOnlineNotifier::IsOnlineNotifier(std::shared_ptr<ConnectivityStatus> status)
    : Notifier<bool>(status->latest() ? !isOfflineResult(*status->latest()) : true), status_(std::move(status)) {
  subscription_ = status_->stream().listen(
      this, [this](const ConnectivityResult& result) { setState(!isOfflineResult(result)); });
}

const Provider<ConnectivityMonitor> connectivityMonitorProvider{
    [](Scope& scope) -> std::shared_ptr<ConnectivityMonitor> {
      return std::make_shared<PlatformConnectivityMonitor>(
          platformService<platform::ConnectivityService>(scope, platform::service::connectivity));
    },
    "connectivityMonitorProvider"};

const Provider<ConnectivityStatus> connectivityStatusProvider{
    [](Scope& scope) { return std::make_shared<ConnectivityStatus>(scope.read(connectivityMonitorProvider)); },
    "connectivityStatusProvider"};

const Provider<IsOnlineNotifier> isOnlineProvider{
    [](Scope& scope) { return std::make_shared<IsOnlineNotifier>(scope.read(connectivityStatusProvider)); },
    "isOnlineProvider"};

const Provider<ServerReachability> serverReachabilityProvider{
    [](Scope&) { return std::make_shared<ServerReachability>(); }, "serverReachabilityProvider"};

}  // namespace morvia
