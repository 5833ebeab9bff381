#pragma once
// What the tax-document services read on every call: the database, the session, the
// enrolled terminal, the server's data sources, the signer and the vault. Taken once
// when a service is built.
#include "core/providers/clock.h"
#include "core/providers/scope.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace morvia {

namespace db {
class AppDatabase;
}
class SessionNotifier;
class DeviceInfoNotifier;
class SiiGrpcDatasource;
class InvoiceGrpcDatasource;
class SiiDteSigner;
class SigningMaterialVault;
struct DeviceInfoEntity;

struct DteContext {
  std::shared_ptr<db::AppDatabase> database;
  std::shared_ptr<SessionNotifier> session;
  std::shared_ptr<DeviceInfoNotifier> device;
  std::shared_ptr<SiiGrpcDatasource> sii;
  std::shared_ptr<InvoiceGrpcDatasource> invoices;
  std::shared_ptr<SiiDteSigner> signer;
  std::shared_ptr<SigningMaterialVault> vault;
  std::shared_ptr<Clock> clock;
  QString documentsFolder;  // empty: the platform's documents folder

  static DteContext from(Scope& scope);

  // The session's organisation, without waiting; none when signed out.
  std::optional<QString> orgId() const;
  // The enrolled terminal as it stands, without waiting.
  std::optional<DeviceInfoEntity> terminal() const;
  // The terminal's tax environment: its own, or "production".
  static QString environmentOf(const std::optional<DeviceInfoEntity>& terminal);
};

}  // namespace morvia
