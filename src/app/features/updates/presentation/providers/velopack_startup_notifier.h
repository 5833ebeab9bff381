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
// The whole run, up to the start of the installation, has one overall limit: a server
// that trickles its files cannot hold the start. The version about to be applied is
// remembered ("update.applied" in the support folder); a later start still below it
// does not apply it again (a package that does not change the running version would
// otherwise restart the program without end).
class VelopackStartupNotifier : public Notifier<StartupUpdateState> {
 public:
  static constexpr qint64 kChannelQueryLimitMs = 10000;
  static constexpr qint64 kOverallLimitMs = 5 * 60 * 1000;
  // Reasons are logged and shown clipped to this many characters.
  static constexpr qsizetype kMaxReasonChars = 500;

  VelopackStartupNotifier(std::shared_ptr<Updater> updater, std::shared_ptr<ReleaseFeedGuard> guard,
                          std::shared_ptr<Clock> clock, qint64 overallLimitMs = kOverallLimitMs,
                          QObject* parent = nullptr);

  // The file that remembers the version last applied.
  static QString appliedVersionFile();
  ~VelopackStartupNotifier() override;

 private:
  void run();
  void offered(const UpdateInfo& update);
  void verifyFeed(const UpdateInfo& update);
  void download(const UpdateInfo& update, const FeedAsset& asset);
  void verifyPackage(const UpdateInfo& update, const FeedAsset& asset);
  void install(const UpdateInfo& update);
  void apply(const UpdateInfo& update);
  void pass(std::optional<QString> reason);
  void fail(const Failure& failure);
  bool done() const { return state().isPassthrough(); }

  std::shared_ptr<Updater> updater_;
  std::shared_ptr<ReleaseFeedGuard> guard_;
  std::shared_ptr<Clock> clock_;
  TimerHandle queryTimer_;
  TimerHandle overallTimer_;
  qint64 overallLimitMs_;
  Subscription download_;
};

std::shared_ptr<VelopackStartupNotifier> makeStartupUpdateNotifier(Scope& scope);
inline const Provider<VelopackStartupNotifier> startupUpdateProvider{makeStartupUpdateNotifier, "startupUpdateProvider"};

}  // namespace morvia
