/*
 * Declares, as plain data, the pages, menu tabs and home card of the settings module. The parts
 * are tied together by repeated strings: a tab opens the route with the same path and carries the
 * same permission key, and the module id "settings" joins the tabs to their module. Nothing here
 * checks that these strings agree, so a path or key has to be changed in both lists.
 */
#pragma once
// The settings module ("settings"): its tabs but the notifications, and the home card. The
// menu lists the tabs under three headings: General, Documentos electrónicos, Punto de venta.
#include "core/permissions/app_map.h"

namespace morvia {

// The four braced lists are matched by position: routes, modules, sections, home cards. Routes and
// sections are listed in different orders: SII is the second route, but its section number 60 puts
// it after Terminales at 40. Numbers under one heading are adjacent (10 to 40 General, 60
// Documentos electrónicos, 70 and 80 Punto de venta), so a new tab needs a number inside its
// heading's range. The card's path is that of Compañía, yet its landing is FirstKeptSection, not a
// fixed tab.
inline FeatureMap administrationFeatureMap() {
  return {
      {
          settingsRoute("/settings", "MyCompanyPage", "Compañía", "settings.company"),
          settingsRoute("/settings/sii", "ConfigSiiPage", "SII", "settings.sii"),
          settingsRoute("/settings/preferences", "PreferencesPage", "Preferencias del sistema", "settings.preferences"),
          settingsRoute("/settings/peripherals", "PeripheralsPage", "Periféricos", "settings.peripherals"),
          settingsRoute("/settings/stores", "StoresPage", "Sucursales", "settings.stores"),
          settingsRoute("/settings/terminals", "TerminalsPage", "Terminales", "settings.terminals"),
          settingsRoute("/settings/payment-kinds", "PaymentKindsSettingsPage", "Medios de pago",
                        "settings.payment_kinds"),
      },
      {moduleDecl("settings", "Configuración", 70)},
      {
          sectionDecl("settings", 10,
                      moduleSection("Compañía", "business", "/settings", "settings.company",
                                    "Identidad y casa matriz de la empresa"),
                      "General"),
          sectionDecl("settings", 20,
                      moduleSection("Preferencias del sistema", "tune", "/settings/preferences", "settings.preferences",
                                    "Ajustes de caja, compromisos y folios"),
                      "General"),
          sectionDecl("settings", 30,
                      moduleSection("Sucursales", "storefront", "/settings/stores", "settings.stores",
                                    "Las sucursales y sus ubicaciones"),
                      "General"),
          sectionDecl("settings", 40,
                      moduleSection("Terminales", "point_of_sale", "/settings/terminals", "settings.terminals",
                                    "Los terminales y sus folios reservados"),
                      "General"),
          sectionDecl("settings", 60,
                      moduleSection("SII", "receipt_long", "/settings/sii", "settings.sii",
                                    "Folios, certificado e impuestos"),
                      "Documentos electrónicos"),
          sectionDecl("settings", 70,
                      moduleSection("Medios de pago", "payments", "/settings/payment-kinds", "settings.payment_kinds",
                                    "Con qué puede pagar el cliente"),
                      "Punto de venta"),
          sectionDecl("settings", 80,
                      moduleSection("Periféricos", "devices_other", "/settings/peripherals", "settings.peripherals",
                                    "Impresora y balanza de este terminal"),
                      "Punto de venta"),
      },
      {homeCard("settings", "settings", "Configuración", "Preferencias del sistema", "/settings",
                HomeGroup::Administration, 70, CardLanding::FirstKeptSection)},
  };
}

}  // namespace morvia
