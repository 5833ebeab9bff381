#pragma once
// Notifications: the groups page, the bell and the rest of the title bar, the route of a
// notice onto the router, the inbox reload on the change stream, and the services the
// root view runs for the signed-in organisation.

namespace morvia {

class PageRegistry;
class Scope;

void registerNotificationsFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
