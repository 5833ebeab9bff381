#pragma once
// The catalogue: its pages, and the bindings of the product search of the shared product picker and the product
// pictures of every screen to the catalogue's own.

namespace morvia {

class PageRegistry;
class Scope;

void registerCatalogFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
