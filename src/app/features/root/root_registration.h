#pragma once
// The root: the process's router, which every feature's pages navigate with.

namespace morvia {

class PageRegistry;
class Scope;

void registerRootFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
