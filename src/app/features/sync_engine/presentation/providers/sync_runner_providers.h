#pragma once
// The process-wide runner of the pulls and what it is built from.
#include "core/providers/scope.h"
#include "features/sync_engine/data/pull/sliced_write.h"
#include "features/sync_engine/domain/runner/sync_runner.h"

namespace morvia {

class EntityVersionsStore;

// How the products pull is cut into transactions: the default slices, nothing between.
extern const Provider<PullSlicing> pullSlicingProvider;
// The eight replicated entities, in pull order: the emitter's settings and its signing
// certificate first (a sale needs them to be issued), then the catalogue.
extern const Provider<SyncRegistry> syncRegistryProvider;
// Effects by entity name; features that own an effect entity override this with theirs.
extern const Provider<EntityEffects> entityEffectsProvider;
extern const Provider<EntityVersionsStore> entityVersionsStoreProvider;
// After a pull of one of these that applied changes, the documents waiting to be signed are
// signed again.
extern const Provider<SyncRunner> syncRunnerProvider;

// The emitter's settings and its certificate with the signing material: what a sale
// needs to be issued, pulled before the catalogue.
bool isIssuingEntity(const QString& entity);

}  // namespace morvia
