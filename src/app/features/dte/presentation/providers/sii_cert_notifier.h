#pragma once
// The organisation's signing certificate for the tax-authority settings page: loaded
// from the server, uploaded through the utility service, deactivated. After a change
// the terminal's emitter row follows: the certificate pull runs after a load or an
// upload, and a deactivation empties the row's certificate columns.
#include "core/providers/clock.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/dte/domain/usecases/sii_usecases.h"
#include "features/dte/presentation/providers/sii_cert_state.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <functional>
#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
}

// Brings the organisation's local emitter row in line with the server's certificate
// (the certificate pull of the sync engine). Its failures are the caller's to ignore.
using SiiCertMirror = std::function<Future<void>(const QString& orgId)>;

// Why the organisation's certificate cannot sign on this terminal, or none
// (certificateProblem of the tax-document services).
using SiiCertTerminalCheck = std::function<Future<std::optional<QString>>(const QString& orgId)>;

class SiiCertNotifier : public Notifier<SiiCertState> {
 public:
  SiiCertNotifier(ListSiiCerts list, UploadSiiCert upload, DeactivateSiiCert deactivate,
                  std::shared_ptr<db::AppDatabase> database, std::shared_ptr<Clock> clock,
                  SiiCertMirror mirror, SiiCertTerminalCheck terminalCheck = {}, QObject* parent = nullptr);

  // The first active certificate in the server's order, then the pull for `orgId`.
  // Never fails: the outcome is in the state.
  Future<void> load(const QString& orgId);
  // True when the certificate was registered (the pull's outcome does not matter).
  [[nodiscard]] Future<bool> uploadCertificate(const QByteArray& bytes, const QString& fileName, const QString& orgId,
                                  const QString& password);
  // True when the server deleted it. The local row is emptied once the server has
  // deleted the record, even when the notifier is gone by then.
  [[nodiscard]] Future<bool> deactivateCertificate();

 private:
  [[nodiscard]] Future<void> mirrorCertLocal(const QString& orgId);
  // After the mirror: whether the shown certificate can sign here. Never fails.
  [[nodiscard]] Future<void> checkTerminal(const QString& orgId);

  ListSiiCerts list_;
  UploadSiiCert upload_;
  DeactivateSiiCert deactivate_;
  std::shared_ptr<db::AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
  SiiCertMirror mirror_;
  SiiCertTerminalCheck terminalCheck_;
};

// Empties the certificate columns of the organisation's emitter row (creating the row
// when missing); failures are swallowed.
[[nodiscard]] Future<void> clearCertLocal(const std::shared_ptr<db::AppDatabase>& database, const QString& orgId,
                             const QDateTime& now);

// One notifier per screen that shows it; it goes when the screen goes. The mirror runs
// the sync engine's "sii_cert" entity.
std::shared_ptr<SiiCertNotifier> makeSiiCertNotifier(Scope& scope);

}  // namespace morvia
