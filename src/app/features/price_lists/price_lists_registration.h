#pragma once
// Price lists: the list and the editor pages.

namespace morvia {

class PageRegistry;
class Scope;

void registerPriceListsFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
