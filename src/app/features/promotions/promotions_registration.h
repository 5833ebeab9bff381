#pragma once
// Promotions: the list page, "PromotionsPage".

namespace morvia {

class PageRegistry;
class Scope;

void registerPromotionsFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
