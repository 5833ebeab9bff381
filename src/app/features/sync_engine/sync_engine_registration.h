#pragma once
// The sync engine: its runner behind the pulls that the features below it start, its
// uploads, scheduling and change stream in place of the idle stand-ins they read.

namespace morvia {

class PageRegistry;
class Scope;

void registerSyncEngineFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
