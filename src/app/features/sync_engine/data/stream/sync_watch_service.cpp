/*
 * Keeps a change stream open for one organisation and reopens it after a growing random wait when
 * it ends or fails. start leads to connect, which waits for the device id, and then to openStream;
 * events go to the runner or the task dispatcher, and a broken stream goes through
 * scheduleReconnect back to connect. generation_ rises on start and stop, and callbacks that
 * waited compare it with the value they captured, so work begun for an earlier start is dropped.
 * attempt_ sets the wait and returns to 0 when the server is heard from.
 */
#include "features/sync_engine/data/stream/sync_watch_service.h"

#include "core/grpc/clients/sync_service_client.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/grpc_providers.h"
#include "core/grpc/mapped_call.h"
#include "core/grpc/server_answers.h"
#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/session/api_clients.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/sync/domain/connectivity.h"
#include "features/sync_engine/data/stores/entity_versions_store.h"
#include "features/sync_engine/data/stream/device_task_dispatcher.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"

#include <algorithm>

namespace morvia {

SyncWatchService::SyncWatchService(Deps deps) : deps_(std::move(deps)) {
  if (deps_.answers) QObject::connect(deps_.answers.get(), &NotifierBase::changed, this, [this] { onServerAnswered(); });
}

void SyncWatchService::onServerAnswered() {
  // Only a reconnection that is waiting can be brought forward; an open stream, or one
  // being opened, needs nothing.
  if (stopped_ || !pendingDelayMs_) return;
  attempt_ = 0;
  const qint64 delay = backoff();
  // The new wait replaces the pending one only when it is due sooner: with 30000 ms left a draw of
  // 1500 ms takes over, with 900 ms left the timer stays as it is.
  if (deps_.clock->nowMs() + delay < pendingDueMs_) armReconnect(delay);
}

SyncWatchService::~SyncWatchService() { stop(); }

void SyncWatchService::start(const QString& orgId) {
  // Without a host nothing is touched, not even a stream that is already open.
  if (deps_.syncHost.isEmpty()) return;
  stop();
  // Has to follow stop(), which clears orgId_ and sets stopped_.
  orgId_ = orgId;
  stopped_ = false;
  attempt_ = 0;
  ++generation_;
  // Returns at once: the attempt goes on after its waits.
  connect();
}

void SyncWatchService::stop() {
  stopped_ = true;
  // A device id that connect() is still waiting for then arrives under an old generation, and its
  // callback opens nothing.
  ++generation_;
  reconnect_.cancel();
  pendingDelayMs_.reset();
  endCall();
  orgId_.reset();
  // Without a stream nothing is known of the server.
  reportReachable(true);
}

void SyncWatchService::reportReachable(bool reachable) {
  if (deps_.reachability) deps_.reachability->report(reachable);
}

void SyncWatchService::endCall() {
  // The listener goes before the call is cancelled, so an end caused by this cancellation does not
  // reach the callbacks, which would arm a reconnection.
  settled_.cancel();
  subscription_.cancel();
  if (call_) call_->cancel();
  call_.reset();
  streaming_ = false;
}

void SyncWatchService::connect() {
  if (stopped_ || !orgId_) return;
  const int generation = generation_;
  const QString orgId = *orgId_;
  try {
    QStringList entities;
    for (const auto& syncable : deps_.runner->syncables()) entities << syncable->entity();
    entities << deps_.effectEntities;
    const auto known = deps_.versions->readAll(entities, orgId);
    onUi(
        attempt([this] { return deps_.deviceId(); }), this,
        [this, generation, known](const QString& deviceId) {
          // Overtaken by stop() or a new start() while waiting: open nothing.
          if (generation != generation_ || stopped_) return;
          // The stream is not opened without a device id; the next attempt asks for it again after
          // the usual wait.
          if (deviceId.isEmpty()) {
            scheduleReconnect();
            return;
          }
          openStream(deviceId, known);
        },
        [this, generation](const Failure&) {
          if (generation == generation_ && !stopped_) scheduleReconnect();
        });
  } catch (...) {
    scheduleReconnect();
  }
}

void SyncWatchService::openStream(const QString& deviceId, const QList<std::pair<QString, int64_t>>& known) {
  try {
    sync::WatchChangesRequest request;
    request.set_device_id(deviceId.toStdString());
    for (const auto& [entity, version] : known) {
      auto* entry = request.add_known_versions();
      entry->set_entity(entity.toStdString());
      entry->set_version(version);
    }
    call_ = deps_.clients->make<SyncServiceClient>().watchChanges(request, deps_.streamOptions);
    streaming_ = true;
    // A normal end and a failure are handled alike: the server is reported unreachable and a new
    // attempt is armed.
    subscription_ = call_->listen(
        this, [this](const sync::SyncEvent& event) { onEvent(event); },
        [this](const Failure&) {
          reportReachable(false);
          scheduleReconnect();
        },
        [this] {
          reportReachable(false);
          scheduleReconnect();
        });
    // A stream with no changes to send brings no event, so one that stays open for kSettledMs also
    // counts as proof that the server is reachable; endCall() cancels this timer when the stream
    // breaks first.
    settled_ = deps_.clock->after(kSettledMs, this, [this] {
      if (streaming_) reportReachable(true);
    });
  } catch (...) {
    scheduleReconnect();
  }
}

void SyncWatchService::onEvent(const sync::SyncEvent& event) {
  attempt_ = 0;
  reportReachable(true);
  if (!orgId_) return;
  const QString orgId = *orgId_;
  if (event.has_entity_changed()) {
    // Not awaited: the runner merges it with a pull in progress and keeps the version; a
    // failure is only logged (the pollers pull again).
    const QString entity = QString::fromStdString(event.entity_changed().entity());
    runUnawaited(deps_.runner->runEntity(entity, orgId, event.entity_changed().version()), this,
                 QStringLiteral("[Sync] cambio de ") + entity, {});
  } else if (event.has_task()) {
    handleTask(event.task());
  }
}

void SyncWatchService::handleTask(const sync::DeviceTask& task) {
  const qint64 taskId = task.id();
  // Expired, unknown and failed tasks are not acknowledged: the server may send them
  // again, and so it does with one whose acknowledgement failed (a done task comes back
  // as a duplicate and is acknowledged then). Every failure on the way is logged.
  QFuture<void> acknowledged =
      thenOnUi(attempt([&] { return deps_.tasks->dispatch(task, *orgId_); }), this,
               [this, taskId](TaskOutcome outcome) -> Future<void> {
                 if (outcome != TaskOutcome::done && outcome != TaskOutcome::duplicate) return readyFuture();
                 return thenOnUi(attempt([this] { return deps_.deviceId(); }), this,
                                 [this, taskId](const QString& deviceId) -> Future<void> {
                                   sync::AckTaskRequest request;
                                   request.set_device_id(deviceId.toStdString());
                                   request.set_task_id(taskId);
                                   return attempt([&] {
                                     return mappedCall(deps_.clients->make<SyncServiceClient>().ackTask(request),
                                                       &keepCallFailure);
                                   });
                                 });
               });
  runUnawaited(std::move(acknowledged), this, QStringLiteral("[Sync] tarea %1 del servidor").arg(taskId), {});
}

void SyncWatchService::scheduleReconnect() {
  endCall();
  if (stopped_) return;
  armReconnect(backoff());
}

void SyncWatchService::armReconnect(qint64 delay) {
  reconnect_.cancel();
  // Also marks that a reconnection is waiting, which onServerAnswered() tests before it compares
  // the due times.
  pendingDelayMs_ = delay;
  pendingDueMs_ = deps_.clock->nowMs() + delay;
  const int generation = generation_;
  reconnect_ = deps_.clock->after(delay, this, [this, generation] {
    // Cleared before connect(), which may arm the next wait itself; clearing it afterwards would
    // erase the mark of that new wait.
    pendingDelayMs_.reset();
    if (generation == generation_) connect();
  });
}

// The upper bound doubles with each attempt up to kMaxDelayMs, and the lower bound is half of it.
// With a base of 2000 ms attempt 0 gives 1000 to 2000, and attempt 2 gives 4000 to 8000 if the
// maximum allows it.
std::pair<qint64, qint64> SyncWatchService::backoffRange(int attempt) {
  const int n = std::clamp(attempt, 0, kMaxAttemptExponent);
  // 2000 x 2^20 overflows nothing in 64 bits; the ceiling is bounded right after.
  const qint64 ceiling = std::clamp<qint64>(kBaseDelayMs << n, kBaseDelayMs, kMaxDelayMs);
  return {ceiling / 2, ceiling};
}

qint64 SyncWatchService::backoff() {
  // The counter rises after its value is used, so the first wait takes the range of attempt 0. The
  // random draw spreads out terminals that lost the server at the same moment.
  const auto [low, high] = backoffRange(attempt_++);
  return std::uniform_int_distribution<qint64>(low, high)(random_);
}

const Provider<QString> syncStreamHostProvider{
    [](Scope&) { return std::make_shared<QString>(QString::fromStdString(syncChannelSettings().host)); },
    "syncStreamHostProvider"};

const Provider<SyncWatchService> syncWatchServiceProvider{
    [](Scope& scope) {
      SyncWatchService::Deps deps;
      deps.syncHost = *scope.read(syncStreamHostProvider);
      deps.clients = scope.read(syncClientsProvider);
      deps.streamOptions = *scope.read(syncStreamCallOptionsProvider);
      deps.runner = scope.read(syncRunnerProvider);
      for (const auto& [entity, effect] : *scope.read(entityEffectsProvider)) deps.effectEntities << entity;
      deps.versions = scope.read(entityVersionsStoreProvider);
      // Held weakly so that the service does not keep the notifier alive; once it is gone the id
      // comes back empty, and connect() tries again later.
      std::weak_ptr<DeviceInfoNotifier> device = scope.read(deviceInfoProvider);
      deps.deviceId = [device]() -> Future<QString> {
        auto info = device.lock();
        if (!info) return readyFuture(QString());
        return thenOnUi(
            info->future(), info.get(),
            [](std::optional<DeviceInfoEntity> record) { return record ? record->id : QString(); },
            [](const Failure&) { return QString(); });
      };
      deps.tasks = scope.read(deviceTaskDispatcherProvider);
      deps.clock = scope.read(clockProvider);
      deps.reachability = scope.read(serverReachabilityProvider);
      deps.answers = scope.read(serverAnswersProvider);
      return std::make_shared<SyncWatchService>(std::move(deps));
    },
    "syncWatchServiceProvider"};

}  // namespace morvia
