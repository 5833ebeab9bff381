#pragma once
// The failures of the sync calls for customers; the catalogue's own families (products,
// brands, services) are the catalogue feature's, shared with its screens.
#include "core/providers/failure.h"
#include "features/catalog/domain/catalog_exceptions.h"

namespace morvia {

class CustomerException : public Failure {
 public:
  using Failure::Failure;
};

// The exception of a failed call's gRPC status.
CustomerException customerFailureFor(const Failure& grpcFailure);

}  // namespace morvia
