#pragma once
#include "core/providers/scope.h"

namespace morvia {

class PageRegistry;

// The users module's pages: the people and roles sections and the full-page forms for
// a new user and a new role.
void registerUsersFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
