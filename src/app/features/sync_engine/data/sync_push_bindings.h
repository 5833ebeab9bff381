#pragma once
// Puts the sync engine's uploads, scheduling and change stream in place of the idle
// stand-ins that the cash drawer, the counter and the root view read. Start-up calls it
// once, before anything reads those providers.
#include "core/providers/scope.h"

namespace morvia {

void bindSyncPush(Scope& scope);

}  // namespace morvia
