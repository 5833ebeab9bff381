#pragma once
// The refusals of the catalogue's server calls, one exception per entity. Each carries
// the Spanish message the screens show unchanged; a time-out, a conflict or no
// connection is read from callFailure(). A Failure keeps the thrown object across copies,
// so `failure.is<ProductNotFoundException>()` holds on the UI thread as well.
#include "core/providers/failure.h"

namespace morvia {

class ProductException : public Failure {
 public:
  using Failure::Failure;
};
// A product the server does not know: the lookups read it as "no such product".
class ProductNotFoundException final : public ProductException {
 public:
  using ProductException::ProductException;
};
class CategoryException : public Failure {
 public:
  using Failure::Failure;
};
class ServiceException : public Failure {
 public:
  using Failure::Failure;
};
// Brands are never "not found" in words of their own: a 5 keeps the server's text.
class BrandException : public Failure {
 public:
  using Failure::Failure;
};

// Throw the entity's exception for a failed call, in the catalogue's words.
[[noreturn]] void throwProductFailure(const Failure& grpcFailure);
[[noreturn]] void throwBrandFailure(const Failure& grpcFailure);
[[noreturn]] void throwCategoryFailure(const Failure& grpcFailure);
[[noreturn]] void throwServiceFailure(const Failure& grpcFailure);

}  // namespace morvia
