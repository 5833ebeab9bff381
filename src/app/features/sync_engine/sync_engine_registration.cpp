/*
 * Installs the sync engine's pull and push bindings in the scope; it registers no page.
 */
#include "features/sync_engine/sync_engine_registration.h"

#include "features/sync_engine/data/sync_pull_bindings.h"
#include "features/sync_engine/data/sync_push_bindings.h"

namespace morvia {

void registerSyncEngineFeature(Scope& scope, PageRegistry&) {
  bindSyncPull(scope);
  bindSyncPush(scope);
}

}  // namespace morvia
