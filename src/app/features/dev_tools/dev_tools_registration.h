#pragma once

namespace morvia {

class Scope;
class PageRegistry;

// The developer tools: the footer's password dialog and the "/dev" pages.
void registerDevToolsFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
