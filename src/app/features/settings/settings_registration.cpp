#include "features/settings/settings_registration.h"

#include "features/home/presentation/providers/home_dashboard_provider.h"
#include "features/settings/presentation/providers/acteco_provider.h"
#include "features/settings/presentation/providers/current_org_provider.h"

namespace morvia {

namespace {

// The home follows the organisation record of this feature: its name and avatar, its
// failure (the error strip) and its reload ("Reintentar").
std::shared_ptr<HomeDashboardInputs> homeInputsWithOrganisation(Scope& s) {
  auto inputs = makeHomeDashboardInputs(s);
  std::shared_ptr<CurrentOrgNotifier> org = s.read(currentOrgProvider);
  std::weak_ptr<CurrentOrgNotifier> weak = org;
  inputs->org.changes = org;
  inputs->org.current = [weak]() -> AsyncValue<std::optional<HomeOrgInfo>> {
    using Value = AsyncValue<std::optional<HomeOrgInfo>>;
    const auto notifier = weak.lock();
    if (!notifier) return Value::loading();
    const CurrentOrgState& state = notifier->state();
    if (state.hasError()) return Value::error(state.error());
    if (state.isLoading() || !state.hasValue()) return Value::loading();
    if (!state.value()) return Value::data(std::nullopt);
    return Value::data(HomeOrgInfo{state.value()->name, state.value()->avatarPath});
  };
  inputs->reloadOrg = [weak] {
    if (const auto notifier = weak.lock()) notifier->invalidate();
  };
  return inputs;
}

}  // namespace

void registerSettingsFeature(Scope& scope, PageRegistry&) {
  scope.overrideFactory(homeDashboardInputsProvider,
                        Provider<HomeDashboardInputs>::Factory(homeInputsWithOrganisation));
  // The activity-code picker of the shared fields reads the local activity codes.
  scope.overrideFactory(actecoCatalogProvider, Provider<ActecoCatalog>::Factory([](Scope& s) -> std::shared_ptr<ActecoCatalog> {
                          return s.read(actecoProvider);
                        }));
}

}  // namespace morvia
