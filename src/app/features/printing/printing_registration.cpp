/*
 * Overrides the factory behind the cash arqueo's print service in the given scope; it registers no
 * page.
 */
#include "features/printing/printing_registration.h"

#include "features/printing/domain/print_services.h"

namespace morvia {

void registerPrintingFeature(Scope& scope, PageRegistry&) {
  scope.overrideFactory(cashArqueoPrintServiceProvider, Provider<CashArqueoPrintService>::Factory(makeCashArqueoPrintService));
}

}  // namespace morvia
