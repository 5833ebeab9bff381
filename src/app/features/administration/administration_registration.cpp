#include "features/administration/administration_registration.h"

#include "core/router/router_provider.h"
#include "core/router/view/page_registry.h"
#include "core/widgets/discard_guard.h"
#include "features/administration/presentation/pages/my_company_page.h"
#include "features/administration/presentation/pages/payment_kinds_settings_page.h"
#include "features/administration/presentation/pages/preferences_page.h"
#include "features/administration/presentation/pages/stores_page.h"
#include "features/administration/presentation/pages/terminals_page.h"
#include "features/dte/presentation/pages/config_sii_page.h"
#include "features/printing/domain/printer_providers.h"
#include "features/printing/domain/selected_printer.h"
#include "features/printing/presentation/pages/peripherals_page.h"
#include "features/printing/presentation/widgets/printer_settings_card.h"
#include "features/settings/presentation/providers/settings_notifier.h"
#include "features/settings/presentation/widgets/settings_module_scaffold.h"

namespace morvia {

namespace {

template <class Page>
void addSettingsPage(PageRegistry& pages, const char* pageId) {
  pages.add(QString::fromLatin1(pageId),
            [](Scope& s, const RouteMatch&) -> QWidget* { return new Page(s, *s.read(routerProvider)); });
}

// A settings form saves in place: the values the server gave it (a load, a successful
// save) are its new starting point, so leaving after a save asks nothing.
// On a page of cards that save on their own, only `part` (the card of these settings).
void restartOnNewValues(QWidget* page, SettingsNotifier& notifier, QWidget* part = nullptr) {
  auto shown = std::make_shared<int>(-1);
  QObject::connect(&notifier, &NotifierBase::changed, page, [page, &notifier, shown, part] {
    if (*shown == notifier.valuesRevision()) return;
    *shown = notifier.valuesRevision();
    if (part) restartPageEdits(page, part);
    else restartPageEdits(page);
  });
}

}  // namespace

void registerAdministrationFeature(Scope&, PageRegistry& pages) {
  addSettingsPage<MyCompanyPage>(pages, "MyCompanyPage");
  addSettingsPage<PreferencesPage>(pages, "PreferencesPage");
  addSettingsPage<StoresPage>(pages, "StoresPage");
  addSettingsPage<TerminalsPage>(pages, "TerminalsPage");
  addSettingsPage<PaymentKindsSettingsPage>(pages, "PaymentKindsSettingsPage");
  // Pages of earlier features, framed like every settings tab.
  // What was typed in their forms is never left by Escape or a menu entry without asking.
  pages.add(QStringLiteral("ConfigSiiPage"), [](Scope& s, const RouteMatch&) -> QWidget* {
    auto* sii = new ConfigSiiPage(s);
    // The taxes card is the form; the certificate and the folios act on their own buttons.
    watchPageForDiscard(sii, {.form = sii->taxesCard()});
    restartOnNewValues(sii, sii->taxesCard()->notifier());
    return new SettingsModuleScaffold(*s.read(routerProvider), SettingsTab::sii, sii);
  });
  pages.add(QStringLiteral("PeripheralsPage"), [](Scope& s, const RouteMatch&) -> QWidget* {
    auto* peripherals = new PeripheralsPage(s);
    // Each card saves on its own: saving one leaves what was changed in the other a change.
    QWidget* scale = peripherals->scaleCard();
    QWidget* printer = peripherals->printerCard();
    watchPageForDiscard(peripherals, {.parts = {scale, printer}});
    restartOnNewValues(peripherals, peripherals->scaleCard()->notifier(), scale);
    // The printer is saved on this machine: once stored (or removed), the form shows it.
    QObject::connect(s.read(selectedPrinterProvider).get(), &NotifierBase::changed, peripherals,
                     [peripherals, printer] { restartPageEdits(peripherals, printer); });
    return new SettingsModuleScaffold(*s.read(routerProvider), SettingsTab::perifericos, peripherals);
  });
}

}  // namespace morvia
