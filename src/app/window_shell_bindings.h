#pragma once
// Binds the pieces of the window shell that features provide: the status icon, the
// notification bell and the preferences sheet of the title bar, and the developer-tools
// password dialog of the footer. Start-up calls it once while it binds the platform,
// before anything reads those providers.
#include "core/providers/scope.h"

namespace morvia {

void bindWindowShellParts(Scope& scope);
// The home's organisation (name, avatar, failure and retry) from the settings feature's
// organisation record, asked of the server.
void bindHomeOrganisation(Scope& scope);
// The notifications: the application's front/back state, the route of a notice or push
// message onto the root router, and the inbox poller, desktop and push services among
// the services the root view runs for the organisation.
void bindNotifications(Scope& scope);
// The services that run for the signed-in organisation: the sync engine's and the
// notifications'. Bound after both features have bound their own parts.
void bindOrgBackgroundServices(Scope& scope);
// What the selling screen opens of other features: the selected printer, the ticket
// preview, the credit note and the invoice review.
void bindPosPageHooks(Scope& scope);

}  // namespace morvia
