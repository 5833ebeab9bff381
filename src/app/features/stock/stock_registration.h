#pragma once

namespace morvia {

class Scope;
class PageRegistry;

// The stock pages: the overview ("/catalog/stock", its "filter" from the query) and the
// movements ("/catalog/movements").
void registerStockFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
