#pragma once
// The change stream: one server-streaming call to the sync server for the session's
// organisation. An entity change starts the pull of that entity with the announced
// version, a device task goes to the dispatcher (and is acknowledged when it was done
// or is a duplicate), a heartbeat only shows the connection is alive. When the call
// fails or ends, it reconnects after a random delay that doubles with each attempt
// (1-2 s up to 5-10 s, so many terminals do not return in step, and none waits long
// once the server is back); any event sets the attempt count back to 0, and so does any
// call the server answers meanwhile, which also brings a later reconnection forward.
// Failures are never shown: they only lead to a later reconnection.
#include "features/sync/domain/org_background_services.h"
#include "platform/future.h"

#include "core/grpc/call_options.h"
#include "core/grpc/response_stream.h"
#include "core/providers/clock.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace morvia {

namespace sync {
class SyncEvent;
class DeviceTask;
}  // namespace sync
class ApiClients;
class SyncRunner;
class EntityVersionsStore;
class DeviceTaskDispatcher;

class ServerReachability;
class ServerAnswers;

class SyncWatchService final : public QObject, public OrgScopedService {
 public:
  struct Deps {
    QString syncHost;  // normalised; empty switches the stream off
    std::shared_ptr<ApiClients> clients;
    CallOptions streamOptions;
    std::shared_ptr<SyncRunner> runner;
    QStringList effectEntities;  // the entities with an effect, listed after the syncables
    std::shared_ptr<EntityVersionsStore> versions;
    std::function<Future<QString>()> deviceId;  // the enrolled terminal's id, empty when none
    std::shared_ptr<DeviceTaskDispatcher> tasks;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<ServerReachability> reachability;  // told what each attempt found; may be null
    std::shared_ptr<ServerAnswers> answers;  // the calls the server answered on any channel; may be null
  };

  static constexpr qint64 kBaseDelayMs = 2000;
  static constexpr qint64 kMaxDelayMs = 10000;
  static constexpr int kMaxAttemptExponent = 20;
  // A call still open this long after it was made has reached the server (a server that
  // is down refuses at once); the stream may stay quiet until something changes.
  static constexpr qint64 kSettledMs = 3000;

  explicit SyncWatchService(Deps deps);
  ~SyncWatchService() override;

  void start(const QString& orgId) override;
  void stop() override;

  // The delay range of a reconnection when the attempt counter is n: half the ceiling to
  // the ceiling, the ceiling being 2000 ms x 2^n within 2000 to 10000 ms.
  static std::pair<qint64, qint64> backoffRange(int attempt);

  int attemptCounter() const { return attempt_; }
  bool isStopped() const { return stopped_; }
  bool isStreaming() const { return streaming_; }
  // The delay of the pending reconnection, if one is armed.
  std::optional<qint64> pendingReconnectMs() const { return pendingDelayMs_; }

 private:
  void connect();
  void openStream(const QString& deviceId, const QList<std::pair<QString, int64_t>>& known);
  void onEvent(const sync::SyncEvent& event);
  void handleTask(const sync::DeviceTask& task);
  void scheduleReconnect();
  qint64 backoff();
  void endCall();
  void reportReachable(bool reachable);
  void onServerAnswered();
  void armReconnect(qint64 delay);

  Deps deps_;
  std::optional<QString> orgId_;
  bool stopped_ = true;
  int attempt_ = 0;
  int generation_ = 0;  // one per start or stop: an attempt of an older one opens nothing
  std::optional<ResponseStream<sync::SyncEvent>> call_;
  Subscription subscription_;
  bool streaming_ = false;
  TimerHandle reconnect_;
  TimerHandle settled_;
  std::optional<qint64> pendingDelayMs_;
  qint64 pendingDueMs_ = 0;
  std::minstd_rand random_{std::random_device{}()};
};

// The normalised sync host of the settings; tests point it elsewhere.
extern const Provider<QString> syncStreamHostProvider;
extern const Provider<SyncWatchService> syncWatchServiceProvider;

}  // namespace morvia
