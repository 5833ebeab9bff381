/*
 * Decides what becomes of one server task and gives the result as a TaskOutcome. dispatch tests
 * expiry, then the ids already handled, then the handler map, and a task that passes all three has
 * its handler run with the parsed payload. The state kept between calls is handled_, which a
 * task's id enters once its handler has succeeded.
 */
#include "features/sync_engine/data/stream/device_task_dispatcher.h"

#include "core/providers/core_providers.h"
#include "core/providers/future_steps.h"
#include "core/utils/server_time.h"
#include "proto/sync.pb.h"

#include <QtCore/QJsonDocument>

namespace morvia {

DeviceTaskDispatcher::DeviceTaskDispatcher(DeviceTaskHandlers handlers, std::shared_ptr<Clock> clock)
    : handlers_(std::move(handlers)), clock_(std::move(clock)) {}

bool DeviceTaskDispatcher::isExpired(const QString& expiresAt, const QDateTime& now) {
  if (expiresAt.trimmed().isEmpty()) return false;
  const QDateTime at = fromServerTime(expiresAt.trimmed());
  if (!at.isValid()) return false;
  // An instant equal to now does not count as expired.
  return at.toUTC() < now.toUTC();
}

QJsonObject DeviceTaskDispatcher::payloadOf(const QString& payload) {
  if (payload.isEmpty()) return {};
  const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
  return document.isObject() ? document.object() : QJsonObject();
}

Future<TaskOutcome> DeviceTaskDispatcher::dispatch(const sync::DeviceTask& task, const QString& orgId) {
  // Expiry is tested first: an expired task is never acknowledged, even one done before.
  if (isExpired(QString::fromStdString(task.expires_at()), clock_->now())) return readyFuture(TaskOutcome::expired);
  // Copied because the callbacks below can run after the caller's task is gone.
  const qint64 id = task.id();
  if (handled_.contains(id)) return readyFuture(TaskOutcome::duplicate);
  const auto handler = handlers_.find(QString::fromStdString(task.task()));
  if (handler == handlers_.end()) return readyFuture(TaskOutcome::unknown);
  const QJsonObject payload = payloadOf(QString::fromStdString(task.payload()));
  return thenOnUi(
      attempt([&] { return handler->second(orgId, payload); }), this,
      [this, id] {
        // Recorded on success alone, so a failed task runs its handler again when it comes back
        // instead of ending as a duplicate.
        handled_.insert(id);
        return TaskOutcome::done;
      },
      // Not acknowledged, so the server sends it again; the log says why it failed.
      [report = reportFailure(QStringLiteral("[Sync] tarea %1 del servidor").arg(id))](const Failure& failure) {
        report(failure);
        return TaskOutcome::failed;
      });
}

const Provider<DeviceTaskHandlers> deviceTaskHandlersProvider{
    [](Scope&) { return std::make_shared<DeviceTaskHandlers>(); }, "deviceTaskHandlersProvider"};

const Provider<DeviceTaskDispatcher> deviceTaskDispatcherProvider{
    [](Scope& scope) {
      // The handler map is copied into the dispatcher here, so handlers put into the provider's
      // map afterwards are not seen.
      return std::make_shared<DeviceTaskDispatcher>(*scope.read(deviceTaskHandlersProvider), scope.read(clockProvider));
    },
    "deviceTaskDispatcherProvider"};

}  // namespace morvia
