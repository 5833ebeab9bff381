#pragma once
// The pages of the sign-in and terminal set-up routes, for the router's registry.

namespace morvia {

class PageRegistry;

// Registers "LoginPage" and "DeviceSetupPage".
void registerAuthPages(PageRegistry& registry);

}  // namespace morvia
