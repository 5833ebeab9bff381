// The tax-document services behind the providers the counter reads: one of each per
// scope, the outbox over the same emission services the counter uses.
#include "features/dte/domain/dte_services.h"

#include "features/dte/data/services/boleta_emission_service_impl.h"
#include "features/dte/data/services/dte_outbox_service_impl.h"
#include "features/dte/data/services/factura_emission_service_impl.h"
#include "features/dte/data/services/folio_orchestrator_impl.h"

namespace morvia {

namespace {

// The provider yields the concrete class because the outbox calls processPending and reportPending
// on it; the counter reaches the same object through its interface.
const Provider<BoletaEmissionServiceImpl> boletaEmissionImplProvider{
    [](Scope& s) {
      return std::make_shared<BoletaEmissionServiceImpl>(DteContext::from(s), s.read(folioOrchestratorProvider));
    },
    "boletaEmissionImplProvider"};

const Provider<FacturaEmissionServiceImpl> facturaEmissionImplProvider{
    [](Scope& s) {
      return std::make_shared<FacturaEmissionServiceImpl>(DteContext::from(s), s.read(folioOrchestratorProvider));
    },
    "facturaEmissionImplProvider"};

}  // namespace

// Reading the provider instead of building a service here keeps the counter and the outbox on one
// object.
std::shared_ptr<BoletaEmissionService> makeBoletaEmissionService(Scope& scope) {
  return scope.read(boletaEmissionImplProvider);
}

std::shared_ptr<FacturaEmissionService> makeFacturaEmissionService(Scope& scope) {
  return scope.read(facturaEmissionImplProvider);
}

std::shared_ptr<FolioOrchestrator> makeFolioOrchestrator(Scope& scope) {
  return std::make_shared<FolioOrchestratorImpl>(DteContext::from(scope));
}

// Reusing the two emission services matters most for facturas: the set of withdrawn rows and the
// map of running retries live in that object's memory, so a second instance would not see a
// withdrawal made at the counter.
std::shared_ptr<DteOutboxService> makeDteOutboxService(Scope& scope) {
  const DteContext c = DteContext::from(scope);
  return std::make_shared<DteOutboxServiceImpl>(c.database, scope.read(boletaEmissionImplProvider),
                                                scope.read(facturaEmissionImplProvider));
}

}  // namespace morvia
