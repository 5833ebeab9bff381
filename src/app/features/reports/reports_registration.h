#pragma once

namespace morvia {

class Scope;
class PageRegistry;

// The sales reports page.
void registerReportsFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
