#pragma once
// The program speaks Chilean Spanish, Qt's own parts included: the default locale
// (calendars, month and day names, number formats of Qt's widgets) and Qt's own
// translations (file dialogs, standard buttons, context menus of text fields).

namespace morvia {

// Sets the default locale to es_CL and loads Qt's Spanish translations ("qtbase_es",
// from Qt's translations folder; the Debian package qt6-translations-l10n ships them),
// with the file dialog's words those translations lack ("Carpeta") and its dates in the
// program's locale. Safe to call again; returns whether the translations were found.
bool installSpanish();

}  // namespace morvia
