#pragma once
// Providers whose real value a feature binds at start-up. Until it does, the provider's
// default says so: it is a stand-in that does nothing or fails visibly, or, where
// nothing sensible can stand in, reading it is a wiring fault.
#include "core/providers/failure.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace morvia {

// Marks a default value that stands in for the one the feature named by owner() binds.
// The wiring test reads every provider of the running program and lists those whose
// value is still a stand-in; only the ones it expects may be.
class StandIn {
 public:
  virtual ~StandIn() = default;
  virtual const char* owner() const = 0;
};

// What a stand-in fails with: the feature that does this is not on this terminal yet.
// The message is meant for the user, who should see it where they asked.
class FeatureUnavailable : public Failure {
 public:
  using Failure::Failure;
};

// The default of a provider that only its owner can build: reading it before the owner
// has bound it throws.
template <class T>
[[noreturn]] std::shared_ptr<T> boundByFeature(const char* provider, const char* owner) {
  throw std::logic_error(std::string(provider) + " is provided by the feature that owns it (" + owner + ")");
}

}  // namespace morvia
