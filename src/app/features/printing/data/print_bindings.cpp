// The print services behind the providers the counter and the cash drawer read: one of
// each per scope, the screen's ticket service over the same boleta and factura services.
#include "database/database_providers.h"
#include "features/dte/data/signer/sii_dte_signer.h"
#include "features/printing/data/ticket_print_services.h"
#include "features/tickets/domain/timbre_render.h"
#include "features/tickets/presentation/providers/ticket_builder_providers.h"
#include "platform/ready_future.h"

namespace morvia {

namespace {

// Kept in a provider so that makeBoletaPrintService() and makeSaleTicketService() read the same
// service from a scope. It is typed as the implementation, while the first of them hands it out as
// the interface.
const Provider<BoletaPrintServiceImpl> boletaPrintImplProvider{
    [](Scope& s) {
      return std::make_shared<BoletaPrintServiceImpl>(PrintContext::from(s), s.read(boletaTimbreServiceProvider),
                                                      s.read(boletaTicketBuilderProvider));
    },
    "boletaPrintImplProvider"};

// Shared in the same way between the thermal factura service and the sale ticket service; it takes
// a signer where the boleta service takes a timbre service.
const Provider<FacturaThermalPrintServiceImpl> facturaPrintImplProvider{
    [](Scope& s) {
      return std::make_shared<FacturaThermalPrintServiceImpl>(PrintContext::from(s), s.read(siiDteSignerProvider),
                                                              s.read(facturaTicketBuilderProvider));
    },
    "facturaPrintImplProvider"};

}  // namespace

std::shared_ptr<BoletaPrintService> makeBoletaPrintService(Scope& scope) { return scope.read(boletaPrintImplProvider); }

std::shared_ptr<FacturaThermalPrintService> makeFacturaThermalPrintService(Scope& scope) {
  return scope.read(facturaPrintImplProvider);
}

// Builds a new service at each call, as no provider here holds it; a caller wanting a single one
// has to keep the result.
std::shared_ptr<CashArqueoPrintService> makeCashArqueoPrintService(Scope& scope) {
  return std::make_shared<CashArqueoPrintServiceImpl>(PrintContext::from(scope),
                                                      scope.read(cashArqueoTicketBuilderProvider));
}

// Reads both print providers directly, so a ticket printed from a sale goes through the scope's
// existing services rather than a second pair.
std::shared_ptr<SaleTicketService> makeSaleTicketService(Scope& scope) {
  return std::make_shared<SaleTicketServiceImpl>(scope.read(db::appDatabaseProvider), scope.read(boletaPrintImplProvider),
                                                 scope.read(facturaPrintImplProvider));
}

}  // namespace morvia
