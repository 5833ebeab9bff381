/*
 * Declares the providers through which the rest of the program obtains the boleta, factura and
 * cash arqueo ticket builders. The first two factories read the clock from the scope and pass it
 * to the builder's constructor; the third needs nothing from the scope, so its parameter stays
 * unnamed.
 */
#pragma once
// The one builder of each ticket for the process.
#include "core/providers/core_providers.h"
#include "core/providers/scope.h"
#include "features/tickets/domain/boleta_ticket_builder.h"
#include "features/tickets/domain/cash_arqueo_ticket_builder.h"
#include "features/tickets/domain/factura_ticket_builder.h"

namespace morvia {

inline const Provider<BoletaTicketBuilder> boletaTicketBuilderProvider{
    [](Scope& s) { return std::make_shared<BoletaTicketBuilder>(s.read(clockProvider)); }, "boletaTicketBuilderProvider"};
inline const Provider<FacturaTicketBuilder> facturaTicketBuilderProvider{
    [](Scope& s) { return std::make_shared<FacturaTicketBuilder>(s.read(clockProvider)); }, "facturaTicketBuilderProvider"};
inline const Provider<CashArqueoTicketBuilder> cashArqueoTicketBuilderProvider{
    [](Scope&) { return std::make_shared<CashArqueoTicketBuilder>(); }, "cashArqueoTicketBuilderProvider"};

}  // namespace morvia
