#pragma once
#include "core/providers/scope.h"

namespace morvia {

// Lets the features below the sync engine (device enrolment's certificate pull, the store
// switch's price-list pull) run one entity's pull through the real runner.
void bindSyncPull(Scope& scope);

}  // namespace morvia
