#pragma once
// The organisation's settings: the home follows its organisation record (name, avatar,
// failure and reload).

namespace morvia {

class PageRegistry;
class Scope;

void registerSettingsFeature(Scope& scope, PageRegistry& pages);

}  // namespace morvia
