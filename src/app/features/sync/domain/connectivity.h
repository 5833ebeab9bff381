#pragma once
// Whether the machine has a network. The monitor reports connectivity results: lists of
// connection kinds ("wifi", "ethernet", "mobile", "vpn", "other"), where "none" means no
// network. `connectivityStatusProvider` follows the monitor; `isOnlineProvider` is the
// one truth value every caller reads (the sale upload, the counter's network tasks, the
// title bar's status icon).
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

namespace morvia {

namespace platform {
class ConnectivityService;
}

using ConnectivityResult = QStringList;

// Offline when every entry is "none"; an empty list is offline too.
bool isOfflineResult(const ConnectivityResult& result);

// The platform's connectivity monitor: a one-off check of the current state and the
// changes it reports afterwards.
class ConnectivityMonitor {
 public:
  virtual ~ConnectivityMonitor() = default;
  [[nodiscard]] virtual Future<ConnectivityResult> checkConnectivity() = 0;
  virtual Stream<ConnectivityResult> changes() = 0;
};

// The monitor over the program's connectivity service, which tells online from offline
// only: online reads as "other", offline as "none". Without a service every check
// fails, which callers take as "not known" (online).
class PlatformConnectivityMonitor final : public QObject, public ConnectivityMonitor {
 public:
  explicit PlatformConnectivityMonitor(platform::ConnectivityService* service);
  [[nodiscard]] Future<ConnectivityResult> checkConnectivity() override;
  Stream<ConnectivityResult> changes() override { return changes_.stream(); }

 private:
  QPointer<platform::ConnectivityService> service_;
  StreamController<ConnectivityResult> changes_;
};

// The connectivity results as they come: first the answer of one check, then every
// change, a change equal to the change just before it being dropped (the first change
// goes through even when it equals the check's answer). `latest()` is none until the
// check has answered, and stays none when it failed and nothing changed since.
class ConnectivityStatus : public QObject {
 public:
  explicit ConnectivityStatus(std::shared_ptr<ConnectivityMonitor> monitor);
  Stream<ConnectivityResult> stream() const { return results_.stream(); }
  const std::optional<ConnectivityResult>& latest() const { return latest_; }

 private:
  void publish(const ConnectivityResult& result);

  std::shared_ptr<ConnectivityMonitor> monitor_;
  StreamController<ConnectivityResult> results_;
  std::optional<ConnectivityResult> latest_;
  std::optional<ConnectivityResult> lastChange_;
  bool changeSeen_ = false;
  Subscription subscription_;
};

// True while no result is known; otherwise whether the latest result is online.
class IsOnlineNotifier : public Notifier<bool> {
 public:
  explicit IsOnlineNotifier(std::shared_ptr<ConnectivityStatus> status);
  bool isOnline() const { return state(); }

 private:
  std::shared_ptr<ConnectivityStatus> status_;
  Subscription subscription_;
};

// Whether the sync server answers, as the change stream finds it: a failed or ended call
// says no at once (within the second a refused connection takes), a call that stays
// open or brings an event says yes. The machine's network says nothing of a server that
// is down, so the status icon reads both.
class ServerReachability : public Notifier<bool> {
 public:
  ServerReachability() : Notifier<bool>(true) {}
  bool isReachable() const { return state(); }
  void report(bool reachable) { setState(reachable); }
};

// The program's monitor; tests replace it with one they drive.
extern const Provider<ConnectivityMonitor> connectivityMonitorProvider;
// Made on first use, then kept for the process.
extern const Provider<ConnectivityStatus> connectivityStatusProvider;
extern const Provider<IsOnlineNotifier> isOnlineProvider;
extern const Provider<ServerReachability> serverReachabilityProvider;

}  // namespace morvia
