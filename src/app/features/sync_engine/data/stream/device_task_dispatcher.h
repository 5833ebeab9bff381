#pragma once
// Work that the server addresses to this terminal through the change stream. Tasks are
// told apart by name; a task handled once is a duplicate when it comes again (the
// record lives in memory only). No task name has a handler yet, so every task that is
// neither expired nor a duplicate ends as unknown.
#include "core/providers/clock.h"
#include "core/providers/scope.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>

namespace morvia {

namespace sync {
class DeviceTask;
}

enum class TaskOutcome { done, duplicate, expired, unknown, failed };

// A handler gets the organisation id and the task's payload; it takes what else it
// needs when it is built.
using DeviceTaskHandler = std::function<Future<void>(const QString& orgId, const QJsonObject& payload)>;
using DeviceTaskHandlers = std::map<QString, DeviceTaskHandler>;

class DeviceTaskDispatcher : public QObject {
 public:
  DeviceTaskDispatcher(DeviceTaskHandlers handlers, std::shared_ptr<Clock> clock);

  [[nodiscard]] Future<TaskOutcome> dispatch(const sync::DeviceTask& task, const QString& orgId);

  // Not expired while `expiresAt` is empty or no ISO-8601 text; otherwise expired when
  // that instant is before now.
  static bool isExpired(const QString& expiresAt, const QDateTime& now);
  // The payload as a JSON object; anything else (empty, not JSON, another value) is an
  // empty object.
  static QJsonObject payloadOf(const QString& payload);

 private:
  DeviceTaskHandlers handlers_;
  std::shared_ptr<Clock> clock_;
  QSet<qint64> handled_;
};

// No task name has a handler.
extern const Provider<DeviceTaskHandlers> deviceTaskHandlersProvider;
extern const Provider<DeviceTaskDispatcher> deviceTaskDispatcherProvider;

}  // namespace morvia
