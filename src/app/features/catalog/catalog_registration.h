#pragma once
// The catalogue: binds the product search of the shared product picker and the product
// pictures of every screen to the catalogue's own.

namespace morvia {

class PageRegistry;
class Scope;

void registerCatalogFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
