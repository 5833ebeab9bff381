#pragma once
// The features of the program, in order.

namespace morvia {

class PageRegistry;
class Scope;

// Runs every feature's registration, in the order of the list: each binds its providers
// and background services in `scope` and adds its pages to `pages`. Nothing is read
// while they run; a feature that joins two others comes after both, so its bindings are
// the ones that stay.
void registerFeatures(Scope& scope, PageRegistry& pages);

}  // namespace morvia
