#pragma once
// The home: its page, "HomePage", and the developer-tools password dialog of the footer.

namespace morvia {

class PageRegistry;
class Scope;

void registerHomeFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
