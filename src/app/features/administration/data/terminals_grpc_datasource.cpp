/*
 * Asks the tax-authority service for the terminal leases and turns each wire item into a
 * TerminalEntity. The call and its error mapping go through mappedCall, so callers get a future of
 * domain entities and need no knowledge of the wire types.
 */
#include "features/administration/data/terminals_grpc_datasource.h"

#include "core/grpc/clients/sii_service_client.h"
#include "core/grpc/mapped_call.h"
#include "core/session/api_clients.h"
#include "core/utils/wire_text.h"
#include "features/dte/data/datasources/sii_exception.h"

namespace morvia {

namespace {

TerminalEntity terminalOf(const sii::TerminalLeaseItem& item) {
  TerminalEntity t;
  t.name = cappedFromWire(item.name());
  t.os = cappedFromWire(item.os());
  t.storeId = cappedFromWire(item.store_id());
  t.storeName = cappedFromWire(item.store_name());
  t.active = item.active();
  // Text that does not parse as an ISO date leaves createdAt empty instead of failing the whole
  // list.
  const QDateTime created = QDateTime::fromString(cappedFromWire(item.created_at()), Qt::ISODateWithMs);
  if (created.isValid()) t.createdAt = created.toLocalTime();
  // The figures are copied as sent, without clamping: a block from 1 to 10 with 12 consumed gives
  // free() = -2 and counts as exhausted.
  for (const auto& b : item.blocks())
    t.blocks.append(TerminalFolioBlock{b.dte_code(), b.lease_start(), b.lease_end(), b.consumed_count(), b.next_folio()});
  return t;
}

}  // namespace

Future<QList<TerminalEntity>> TerminalsGrpcDatasource::listTerminals() const {
  sii::ListTerminalLeasesRequest request;
  request.set_environment("production");
  return mappedCall(clients_->make<SiiServiceClient>().listTerminalLeases(request), rethrowAs<SiiException>(siiCallTexts()), [](const sii::ListTerminalLeasesResponse& answer) {
                QList<TerminalEntity> terminals;
        for (const auto& item : answer.terminals()) terminals.append(terminalOf(item));
        return terminals;
      });
}

const Provider<TerminalsGrpcDatasource> terminalsGrpcDatasourceProvider{
    [](Scope& scope) { return std::make_shared<TerminalsGrpcDatasource>(scope.read(apiClientsProvider)); },
    "terminalsGrpcDatasourceProvider"};

}  // namespace morvia
