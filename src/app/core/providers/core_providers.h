#pragma once
#include "core/providers/clock.h"
#include "core/providers/scope.h"

namespace morvia {

// Time for everything that schedules or stamps; tests override it with a FakeClock.
inline const Provider<Clock> clockProvider{[](Scope&) { return std::make_shared<SystemClock>(); }, "clockProvider"};

}  // namespace morvia
