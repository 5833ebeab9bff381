#pragma once
// The cash drawer: the open, close and history pages.

namespace morvia {

class PageRegistry;
class Scope;

void registerCashFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
