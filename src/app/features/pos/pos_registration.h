#pragma once
// The counter: its page, "PosEntryPage", and what the counter opens of the features
// below it (the selected printer, the ticket preview, the invoice and credit-note
// modals).

namespace morvia {

class PageRegistry;
class Scope;

void registerPosFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
