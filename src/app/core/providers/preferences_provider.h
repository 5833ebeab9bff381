#pragma once
#include "core/providers/scope.h"
#include "platform/preferences_service.h"

#include <memory>
#include <stdexcept>

namespace morvia {

// The platform's preference store, for the guard of the local data and the terminal's
// enrolment. The registry owns the service: start-up binds this provider to it with a
// non-owning pointer; tests bind their own store. Reading it unbound is a wiring error.
inline const Provider<platform::PreferencesService> preferencesServiceProvider{
    [](Scope&) -> std::shared_ptr<platform::PreferencesService> {
      throw std::logic_error("preferencesServiceProvider: bind it to the platform preference store at start-up");
    },
    "preferencesServiceProvider"};

}  // namespace morvia
