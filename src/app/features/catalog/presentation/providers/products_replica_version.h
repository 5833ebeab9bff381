#pragma once
// Counts the products pulls that changed the local replica: the sync runner bumps it
// after every pull that applied rows, and the catalogue's product list reloads when it
// moves.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"

namespace morvia {

class ProductsReplicaVersion final : public Notifier<int> {
 public:
  using Notifier<int>::Notifier;
  void bump() { setState(state() + 1); }
};

// Starts at 0 and lives as long as the process.
inline const Provider<ProductsReplicaVersion> productsReplicaVersionProvider{
    [](Scope&) { return std::make_shared<ProductsReplicaVersion>(0); }, "productsReplicaVersionProvider"};

}  // namespace morvia
