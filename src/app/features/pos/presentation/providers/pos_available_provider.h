#pragma once
// Whether the point of sale's entry page shows the selling screen (always) or its
// unavailable page.
#include "core/providers/scope.h"

#include <memory>

namespace morvia {

inline const Provider<bool> posAvailableProvider{[](Scope&) { return std::make_shared<bool>(true); },
                                                 "posAvailableProvider"};

}  // namespace morvia
