#pragma once
// Product detail: the page of one product at "/catalog/<id>", which the catalogue cards,
// the stock list, a pack's component rows and the reports open by pushing that route.

namespace morvia {

class PageRegistry;
class Scope;

void registerProductDetailFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
