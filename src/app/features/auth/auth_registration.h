#pragma once
// Signing in: its page, "LoginPage".

namespace morvia {

class PageRegistry;
class Scope;

void registerAuthFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
