/*
 * Binds routerProvider to makeAppRouter, so whoever reads the provider gets the router built
 * there.
 */
#include "features/root/root_registration.h"

#include "features/root/presentation/providers/app_router_factory.h"

namespace morvia {

void registerRootFeature(Scope& scope, PageRegistry&) {
  scope.overrideFactory(routerProvider, Provider<AppRouter>::Factory(makeAppRouter));
}

}  // namespace morvia
