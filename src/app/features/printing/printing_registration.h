#pragma once
// Printing: binds the print services that other features declare and the printers serve.

namespace morvia {

class PageRegistry;
class Scope;

void registerPrintingFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
