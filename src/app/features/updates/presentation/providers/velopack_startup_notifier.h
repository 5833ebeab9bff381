#pragma once
#include "core/providers/clock.h"
#include "core/providers/failure.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "features/updates/data/release_feed_guard.h"
#include "features/updates/data/updater.h"
#include "features/updates/presentation/providers/startup_update_state.h"

#include <memory>

namespace morvia {

// The update check of every start. Building it schedules one run (the state is
// Checking at once); the run installs a newer release only after the feed's signature
// and the package's SHA-256 prove it is what the publisher signed. Every failure ends
// in Passthrough with a reason, so the application always starts. Passthrough is final.
class VelopackStartupNotifier : public Notifier<StartupUpdateState> {
 public:
  static constexpr qint64 kChannelQueryLimitMs = 10000;

  VelopackStartupNotifier(std::shared_ptr<Updater> updater, std::shared_ptr<ReleaseFeedGuard> guard,
                          std::shared_ptr<Clock> clock, QObject* parent = nullptr);
  ~VelopackStartupNotifier() override;

 private:
  void run();
  void verifyFeed(const UpdateInfo& update);
  void download(const UpdateInfo& update, const FeedAsset& asset);
  void verifyPackage(const UpdateInfo& update, const FeedAsset& asset);
  void install(const UpdateInfo& update);
  void pass(std::optional<QString> reason);
  void fail(const Failure& failure);
  bool done() const { return state().isPassthrough(); }

  std::shared_ptr<Updater> updater_;
  std::shared_ptr<ReleaseFeedGuard> guard_;
  std::shared_ptr<Clock> clock_;
  TimerHandle queryTimer_;
  Subscription download_;
};

std::shared_ptr<VelopackStartupNotifier> makeStartupUpdateNotifier(Scope& scope);
inline const Provider<VelopackStartupNotifier> startupUpdateProvider{makeStartupUpdateNotifier, "startupUpdateProvider"};

}  // namespace morvia
