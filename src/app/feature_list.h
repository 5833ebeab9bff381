#pragma once
// The features of the program.

namespace morvia {

class PageRegistry;
class Scope;

// Runs every feature's registration (the list is written by CMake from the features'
// declarations, each after the features it uses): each binds its providers and
// background services in `scope` and adds its pages to `pages`. Nothing is read while
// they run; a feature that joins two others comes after both, so its bindings are the
// ones that stay.
void registerFeatures(Scope& scope, PageRegistry& pages);

}  // namespace morvia
