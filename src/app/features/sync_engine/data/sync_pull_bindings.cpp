#include "features/sync_engine/data/sync_pull_bindings.h"

#include "features/device/domain/entity_sync_runner.h"
#include "features/sync_engine/domain/runner/sync_runner.h"
#include "features/sync_engine/presentation/providers/sync_runner_providers.h"
#include "platform/future.h"

namespace morvia {

namespace {

// The callers only wait for the pull: its outcome (applied rows or the error text) is
// the runner's to report, and a failed pull keeps the old watermark.
class RunnerEntitySync final : public EntitySyncRunner {
 public:
  explicit RunnerEntitySync(std::shared_ptr<SyncRunner> runner) : runner_(std::move(runner)) {}
  Future<void> runEntity(const QString& entity, const QString& orgId) override {
    return runner_->runEntity(entity, orgId).then([](const std::optional<SyncOutcome>&) {});
  }

 private:
  std::shared_ptr<SyncRunner> runner_;
};

}  // namespace

void bindSyncPull(Scope& scope) {
  scope.overrideFactory(entitySyncRunnerProvider, Provider<EntitySyncRunner>::Factory([](Scope& s) {
                          return std::make_shared<RunnerEntitySync>(s.read(syncRunnerProvider));
                        }));
}

}  // namespace morvia
