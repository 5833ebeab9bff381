#pragma once
// Tax documents: the SII configuration and certification pages.

namespace morvia {

class PageRegistry;
class Scope;

void registerDteFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
