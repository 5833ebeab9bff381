#pragma once
// A provider's value read once, when the object that uses it is built. Some providers
// are bound at start-up by the feature that owns them and may be left unbound in a
// build or a test; reading one of those throws. Resolved keeps that error instead, so
// the object still builds, and each use fails the way reading the provider then would
// have (inside attempt(...) that is a failed future, not a throw).
#include "core/providers/scope.h"

#include <exception>
#include <memory>

namespace morvia {

template <class T>
class Resolved {
 public:
  Resolved(Scope& scope, const Provider<T>& provider) {
    try {
      value_ = scope.read(provider);
    } catch (...) {
      error_ = std::current_exception();
    }
  }

  // The value; throws what reading the provider threw.
  const std::shared_ptr<T>& get() const {
    if (error_) std::rethrow_exception(error_);
    return value_;
  }

 private:
  std::shared_ptr<T> value_;
  std::exception_ptr error_;
};

}  // namespace morvia
