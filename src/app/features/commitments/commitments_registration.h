#pragma once
#include "core/providers/scope.h"

namespace morvia {

class PageRegistry;

// The calendar and payables pages of the commitments module.
void registerCommitmentsFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
