#pragma once
// The refusals of the catalogue's server calls, one family per entity. Each carries the
// Spanish message the screens show unchanged and is told apart by type: a Failure
// keeps the thrown object across copies, so `failure.is<ProductNotFoundException>()`
// holds on the UI thread as well.
#include "core/providers/failure.h"

namespace morvia {

// The kinds every family has, by the gRPC status that produces them.
enum class CatalogFailureKind { timeout, notFound, conflict, unavailable, unknown };

// One kind of one family: a distinct type per pair, built like its family.
template <class Family, CatalogFailureKind Kind>
class CatalogFamilyFailure final : public Family {
 public:
  using Family::Family;
};

// A family: its base class (a Failure) and one type per kind, e.g. for Product:
// ProductException, ProductTimeoutException, ProductNotFoundException,
// ProductConflictException, ProductUnavailableException, UnknownProductException.
#define MORVIA_CATALOG_FAILURES(Entity)                                                               \
  class Entity##Exception : public Failure {                                                          \
   public:                                                                                            \
    using Failure::Failure;                                                                           \
  };                                                                                                  \
  using Entity##TimeoutException = CatalogFamilyFailure<Entity##Exception, CatalogFailureKind::timeout>;   \
  using Entity##NotFoundException = CatalogFamilyFailure<Entity##Exception, CatalogFailureKind::notFound>; \
  using Entity##ConflictException = CatalogFamilyFailure<Entity##Exception, CatalogFailureKind::conflict>; \
  using Entity##UnavailableException = CatalogFamilyFailure<Entity##Exception, CatalogFailureKind::unavailable>; \
  using Unknown##Entity##Exception = CatalogFamilyFailure<Entity##Exception, CatalogFailureKind::unknown>;

MORVIA_CATALOG_FAILURES(Product)
MORVIA_CATALOG_FAILURES(Category)
MORVIA_CATALOG_FAILURES(Service)
// Brands are never "not found": a 5 is an UnknownBrandException with the server's text.
MORVIA_CATALOG_FAILURES(Brand)

#undef MORVIA_CATALOG_FAILURES

// Throw the family's exception for a failed call (its code() is the gRPC status and its
// message() the server's text, as GrpcError carries them).
[[noreturn]] void throwProductFailure(const Failure& grpcFailure);
[[noreturn]] void throwBrandFailure(const Failure& grpcFailure);
[[noreturn]] void throwCategoryFailure(const Failure& grpcFailure);
[[noreturn]] void throwServiceFailure(const Failure& grpcFailure);

}  // namespace morvia
