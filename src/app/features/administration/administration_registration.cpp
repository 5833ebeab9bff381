#include "features/administration/administration_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "features/administration/presentation/pages/my_company_page.h"
#include "features/administration/presentation/pages/payment_kinds_settings_page.h"
#include "features/administration/presentation/pages/preferences_page.h"
#include "features/administration/presentation/pages/stores_page.h"
#include "features/administration/presentation/pages/terminals_page.h"
#include "features/dte/presentation/pages/config_sii_page.h"
#include "features/printing/presentation/pages/peripherals_page.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"

namespace morvia {

namespace {

template <class Page>
void addSettingsPage(PageRegistry& pages, const char* pageId) {
  pages.add(QString::fromLatin1(pageId),
            [](Scope& s, const RouteMatch&) -> QWidget* { return new Page(s, *s.read(routerProvider)); });
}

}  // namespace

void registerAdministrationFeature(Scope&, PageRegistry& pages) {
  addSettingsPage<MyCompanyPage>(pages, "MyCompanyPage");
  addSettingsPage<PreferencesPage>(pages, "PreferencesPage");
  addSettingsPage<StoresPage>(pages, "StoresPage");
  addSettingsPage<TerminalsPage>(pages, "TerminalsPage");
  addSettingsPage<PaymentKindsSettingsPage>(pages, "PaymentKindsSettingsPage");
  // Pages of earlier features, framed like every settings tab.
  pages.add(QStringLiteral("ConfigSiiPage"), [](Scope& s, const RouteMatch&) -> QWidget* {
    return new SettingsModuleScaffold(*s.read(routerProvider), SettingsTab::sii, new ConfigSiiPage(s));
  });
  pages.add(QStringLiteral("PeripheralsPage"), [](Scope& s, const RouteMatch&) -> QWidget* {
    return new SettingsModuleScaffold(*s.read(routerProvider), SettingsTab::perifericos, new PeripheralsPage(s));
  });
}

}  // namespace morvia
