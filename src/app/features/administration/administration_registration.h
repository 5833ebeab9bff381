#pragma once

namespace morvia {

class PageRegistry;
class Scope;

// The settings tabs: company, preferences, stores, terminals and payment kinds, and the
// tax-authority and peripherals pages of earlier features inside the settings frame.
void registerAdministrationFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
