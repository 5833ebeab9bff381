#pragma once
#include "core/providers/scope.h"
#include "platform/platform_registry.h"

namespace morvia {

// The program's registry of platform services. Start-up binds it (non-owning: the
// program owns the registry); tests bind one filled with fakes.
inline const Provider<platform::PlatformRegistry> platformRegistryProvider{
    [](Scope&) -> std::shared_ptr<platform::PlatformRegistry> {
      throw std::logic_error("platformRegistryProvider: bind it to the program's registry at start-up");
    },
    "platformRegistryProvider"};

// A service of the registry by name, or null when it is not registered.
template <class T>
T* platformService(Scope& scope, const char* name) {
  return scope.read(platformRegistryProvider)->get<T>(QString::fromLatin1(name));
}

// Non-owning pointer for objects whose owner outlives the scope.
template <class T>
std::shared_ptr<T> unowned(T* object) {
  return std::shared_ptr<T>(object, [](T*) {});
}

}  // namespace morvia
