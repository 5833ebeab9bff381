#pragma once
// The composition root's page table: which page each route id builds, and the module
// frame around the pages that live in a module.

namespace morvia {

class PageRegistry;

// Registers "LoginPage" and "DeviceSetupPage".
void registerAuthPages(PageRegistry& registry);

// Registers every page the features provide and the module frame builder.
void registerAppPages(PageRegistry& registry);

}  // namespace morvia
