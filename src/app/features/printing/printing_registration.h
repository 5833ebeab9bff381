#pragma once
// Printing: the peripherals page.

namespace morvia {

class PageRegistry;
class Scope;

void registerPrintingFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
