#pragma once
#include "core/providers/failure.h"
#include "core/providers/notifier.h"
#include "core/providers/stream.h"
#include "core/session/session_provider.h"
#include "features/sync/domain/org_background_services.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

namespace morvia {

// What the root needs to know of the terminal's enrolment: whether it has loaded (an
// enrolled terminal or a confirmed absence) and the load error, if any.
struct DeviceInfoStatus {
  bool hasValue = false;
  std::optional<Failure> error;
};

struct RootControllerDeps {
  std::shared_ptr<SessionNotifier> session;
  NotifierBase* startupUpdate = nullptr;  // the startup update's state
  std::function<bool()> updatePassed;    // its passthrough state reached
  NotifierBase* deviceInfo = nullptr;  // publishes every change of the enrolment state
  std::function<DeviceInfoStatus()> deviceInfoStatus;
  std::shared_ptr<OrgBackgroundServices> services;
  std::function<void(const QString& token)> remoteSignOut;  // never awaited; failures are its own
  Stream<QString> sessionRejections;
};

// The root view's listeners: boot readiness, remote sign-out of every ended session,
// logging of load errors, the organisation's background services and the clearing of
// rejected sessions. Listeners run in this order on every change.
class RootController : public QObject {
  Q_OBJECT
 public:
  explicit RootController(RootControllerDeps deps, QObject* parent = nullptr);
  ~RootController() override;

  // Runs the listeners once against the values current at creation (the first value
  // of each provider counts as a change from "absent").
  void start();

 private:
  void onUpdateChanged();
  void onSessionChanged();
  void onDeviceChanged();
  void checkBootReadiness();
  static std::optional<QString> orgOf(const SessionState& state);

  RootControllerDeps deps_;
  SessionState previousSession_ = SessionState::loading();
  std::optional<Failure> previousDeviceError_;
  Subscription rejections_;
};

}  // namespace morvia
