#pragma once
// Every pull of a replicated entity goes through one runner. Concurrent requests for
// one entity and organisation share the run in progress and leave one merged re-run.
#include "core/providers/notifier.h"
#include "features/catalog/presentation/providers/products_replica_version.h"
#include "features/sync_engine/domain/runner/syncable.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace morvia {

class EntityVersionsStore;

// The replicated entities in pull order.
using SyncRegistry = std::vector<std::shared_ptr<Syncable>>;

// An entity with a version but no table of its own: an asynchronous function of the
// organisation id that tells whether it was applied.
using EntityEffect = std::function<Future<bool>(const QString& orgId)>;
using EntityEffects = std::map<QString, EntityEffect>;

class SyncRunner final : public QObject {
 public:
  SyncRunner(SyncRegistry registry, EntityEffects effects, std::shared_ptr<EntityVersionsStore> versions,
             std::shared_ptr<ProductsReplicaVersion> productsReplica, QObject* parent = nullptr);
  ~SyncRunner() override;

  // The outcome of the run that serves this request: a new run, or the one in progress
  // for the same entity and organisation (whose version, if any, is then not kept).
  [[nodiscard]] Future<SyncOutcome> run(const std::shared_ptr<Syncable>& syncable, const QString& orgId,
                           std::optional<int64_t> version = std::nullopt);
  // The same run for a step of a sequence of pulls: a pull that throws (a local table it
  // cannot read, say) gives a failed outcome with its message instead, so the steps after
  // it still run and the failure is still told.
  [[nodiscard]] Future<SyncOutcome> runStep(const std::shared_ptr<Syncable>& syncable, const QString& orgId);

  // Called on the UI thread after every pull that applied changes, with the entity and the
  // organisation (the signing of documents that waited for the emitter's material hangs here).
  void setAfterApplied(std::function<void(const QString& entity, const QString& orgId)> afterApplied) {
    afterApplied_ = std::move(afterApplied);
  }

  // Runs the entity's syncable, or its effect. The future gives the syncable's outcome;
  // none for an effect (after it ran) and for an unknown entity (at once).
  [[nodiscard]] Future<std::optional<SyncOutcome>> runEntity(const QString& entity, const QString& orgId,
                                                std::optional<int64_t> version = std::nullopt);

  std::shared_ptr<Syncable> byEntity(const QString& entity) const;
  const SyncRegistry& syncables() const { return registry_; }

 private:
  [[nodiscard]] Future<SyncOutcome> runOnce(const std::shared_ptr<Syncable>& syncable, const QString& orgId,
                               std::optional<int64_t> version);

  SyncRegistry registry_;
  EntityEffects effects_;
  std::shared_ptr<EntityVersionsStore> versions_;
  std::shared_ptr<ProductsReplicaVersion> productsReplica_;
  std::function<void(const QString&, const QString&)> afterApplied_;
  std::map<QString, QFuture<SyncOutcome>> inFlight_;
  QSet<QString> rerun_;
};

}  // namespace morvia
