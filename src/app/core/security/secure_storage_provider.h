#pragma once
#include "core/providers/scope.h"
#include "platform/secure_storage_service.h"

#include <memory>
#include <stdexcept>

namespace morvia {

// The platform's secure store. The registry owns the service: start-up binds this
// provider to it with a non-owning pointer (or to null on a platform without a secure
// store); tests bind their fake. Reading it unbound is a wiring error.
inline const Provider<platform::SecureStorageService> secureStorageServiceProvider{
    [](Scope&) -> std::shared_ptr<platform::SecureStorageService> {
      throw std::logic_error("secureStorageServiceProvider: bind it to the platform secure store at start-up");
    },
    "secureStorageServiceProvider"};

}  // namespace morvia
