/*
 * Runs the pulls, one at a time for each entity and organisation, and records what follows from a
 * successful one. runEntity resolves a name to a syncable or an effect; a syncable goes through
 * run, which keeps the table of runs in progress, and then runOnce, which pulls and stores the
 * announced version. Effects bypass that table, so their requests are not merged.
 */
#include "features/sync_engine/domain/runner/sync_runner.h"

#include "core/providers/future_steps.h"
#include "features/sync_engine/data/stores/entity_versions_store.h"
#include "platform/ready_future.h"

namespace morvia {

SyncRunner::SyncRunner(SyncRegistry registry, EntityEffects effects, std::shared_ptr<EntityVersionsStore> versions,
                       std::shared_ptr<ProductsReplicaVersion> productsReplica, QObject* parent)
    : QObject(parent),
      registry_(std::move(registry)),
      effects_(std::move(effects)),
      versions_(std::move(versions)),
      productsReplica_(std::move(productsReplica)) {}

SyncRunner::~SyncRunner() = default;

Future<SyncOutcome> SyncRunner::run(const std::shared_ptr<Syncable>& syncable, const QString& orgId,
                                     std::optional<int64_t> version) {
  const QString key = syncable->entity() + QLatin1Char(':') + orgId;
  // While products:org1 is being pulled, two more requests both get its future and leave a single
  // key in rerun_, so one further pull follows, not two. It picks up changes that came too late
  // for the current one.
  if (auto it = inFlight_.find(key); it != inFlight_.end()) {
    rerun_.insert(key);
    return it->second;
  }
  QFuture<SyncOutcome> outcome = attempt([&] { return runOnce(syncable, orgId, version); });
  inFlight_[key] = outcome;
  auto finished = [this, key, syncable, orgId] {
    // Erased before the re-run, which would otherwise find this entry and only mark the key again.
    // A failure comes here too, or later requests would keep getting the failed future.
    inFlight_.erase(key);
    // Nobody waits for the re-run: its failure is only logged.
    if (rerun_.remove(key)) runUnawaited(run(syncable, orgId), this, QStringLiteral("[Sync] nueva pasada de ") + key, {});
  };
  onUi(outcome, this, [finished](const SyncOutcome&) { finished(); }, [finished](const Failure&) { finished(); });
  return outcome;
}

Future<SyncOutcome> SyncRunner::runOnce(const std::shared_ptr<Syncable>& syncable, const QString& orgId,
                                         std::optional<int64_t> version) {
  const QString entity = syncable->entity();
  return thenOnUi(syncable->pull(orgId), this, [this, entity, orgId, version](SyncOutcome outcome) {
    if (outcome.ok()) {
      // The version is stored even when nothing was applied, but a failed pull leaves the old one.
      // All these steps finish before the caller sees the outcome.
      if (version) versions_->write(entity, orgId, *version);
      if (outcome.applied > 0 && entity == QLatin1String("products")) productsReplica_->bump();
      if (outcome.applied > 0 && afterApplied_) afterApplied_(entity, orgId);
    }
    return outcome;
  });
}

Future<SyncOutcome> SyncRunner::runStep(const std::shared_ptr<Syncable>& syncable, const QString& orgId) {
  return recoverOnUi(run(syncable, orgId), this,
                     [](const Failure& failure) { return SyncOutcome::failure(failure.message()); });
}

Future<std::optional<SyncOutcome>> SyncRunner::runEntity(const QString& entity, const QString& orgId,
                                                          std::optional<int64_t> version) {
  if (auto syncable = byEntity(entity)) {
    return thenOnUi(run(syncable, orgId, version), this,
                    [](SyncOutcome outcome) { return std::optional<SyncOutcome>(std::move(outcome)); });
  }
  auto effect = effects_.find(entity);
  if (effect == effects_.end()) return readyFuture(std::optional<SyncOutcome>{});
  QFuture<bool> applied = attempt([&] { return effect->second(orgId); });
  return thenOnUi(applied, this, [this, entity, orgId, version](bool wasApplied) {
    // An effect that returns false keeps the old version; the caller gets an empty result either
    // way.
    if (wasApplied && version) versions_->write(entity, orgId, *version);
    return std::optional<SyncOutcome>{};
  });
}

std::shared_ptr<Syncable> SyncRunner::byEntity(const QString& entity) const {
  for (const auto& syncable : registry_) {
    if (syncable->entity() == entity) return syncable;
  }
  return nullptr;
}

}  // namespace morvia
