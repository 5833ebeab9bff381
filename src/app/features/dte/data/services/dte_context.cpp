/*
 * Gathers from a scope the shared handles the tax-document services depend on, so orgId and
 * terminal answer with the state at the moment of the call, while the documents folder is a string
 * copied when the context is built.
 */
#include "features/dte/data/services/dte_context.h"

#include "core/security/security_providers.h"
#include "core/session/session_provider.h"
#include "database/database_providers.h"
#include "features/device/presentation/providers/device_info_provider.h"
#include "features/dte/data/datasources/invoice_grpc_datasource.h"
#include "features/dte/data/datasources/sii_grpc_datasource.h"
#include "features/dte/data/services/dte_documents_folder.h"
#include "features/dte/data/signer/sii_dte_signer.h"

namespace morvia {

DteContext DteContext::from(Scope& scope) {
  DteContext c;
  c.database = scope.read(db::appDatabaseProvider);
  c.session = scope.read(sessionProvider);
  c.device = scope.read(deviceInfoProvider);
  c.sii = scope.read(siiGrpcDatasourceProvider);
  c.invoices = scope.read(invoiceGrpcDatasourceProvider);
  c.signer = scope.read(siiDteSignerProvider);
  c.vault = scope.read(signingMaterialVaultProvider);
  c.clock = scope.read(clockProvider);
  c.documentsFolder = *scope.read(dteDocumentsFolderProvider);
  return c;
}

// A session whose organisation is empty counts as none, so callers test the optional and need no
// second check for an empty text.
std::optional<QString> DteContext::orgId() const {
  const auto s = session->session();
  if (!s || s->orgId.isEmpty()) return std::nullopt;
  return s->orgId;
}

std::optional<DeviceInfoEntity> DteContext::terminal() const { return device->record(); }

// A terminal with an empty environment and no terminal at all both give production.
QString DteContext::environmentOf(const std::optional<DeviceInfoEntity>& terminal) {
  if (!terminal || terminal->environment.isEmpty()) return QString::fromLatin1(DeviceInfoEntity::kProduction);
  return terminal->environment;
}

}  // namespace morvia
