#pragma once

namespace morvia {

class Scope;
class PageRegistry;

// The purchase orders and the supplier register: their pages.
void registerPurchasesFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
