#pragma once
// The failures of the catalogue's sync calls, one family per entity, each with the
// Spanish message of its gRPC status. Told apart by type. Customers use the customer
// register's own family (CustomerException).
#include "core/providers/failure.h"

namespace morvia {

class BrandException : public Failure {
 public:
  using Failure::Failure;
};
class ProductException : public Failure {
 public:
  using Failure::Failure;
};
class ServiceException : public Failure {
 public:
  using Failure::Failure;
};

// The exception of a failed call's gRPC status, for each family.
BrandException brandFailureFor(const Failure& grpcFailure);
ProductException productFailureFor(const Failure& grpcFailure);
ServiceException serviceFailureFor(const Failure& grpcFailure);

}  // namespace morvia
