#pragma once
// The terminal set-up: its page, "DeviceSetupPage".

namespace morvia {

class PageRegistry;
class Scope;

void registerDeviceFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
