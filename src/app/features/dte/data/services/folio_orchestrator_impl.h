#pragma once
// The folio lease pool: a range with free folios before a sale is charged, one more
// range when the current one is 90 % used and no other has folios, and the terminal's
// ranges restored from the server. Folios themselves are taken by the emissions
// (SiiFolioDao::assignNextFolio), one per transaction. A range whose CAF cannot sign its
// folios (another RUT or type, a range that does not hold the lease, an unreadable or
// oversized file) is refused when it arrives and never kept.
#include "features/dte/data/services/dte_context.h"
#include "features/dte/domain/dte_services.h"
#include "platform/future.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>

namespace morvia {

class FolioOrchestratorImpl : public QObject, public FolioOrchestrator {
 public:
  explicit FolioOrchestratorImpl(DteContext context, QObject* parent = nullptr);

  [[nodiscard]] Future<FolioCheck> ensureFoliosFor(int dteCode) override;
  [[nodiscard]] Future<void> maybeRecharge(int dteCode) override;
  [[nodiscard]] Future<void> restoreLeases() override;

  // "DTE <code>, ambiente certificación|producción."
  static QString contextLabel(int dteCode, const QString& environment);
  // Whether the current range [start, end] with `next` to hand out asks for another.
  static bool wantsRecharge(qint64 start, qint64 end, qint64 next, qint64 blocksWithFolios);

 private:
  [[nodiscard]] Future<bool> hasFolios(int dteCode, const QString& environment);
  // The session organisation's emitter RUT ("" when unknown).
  [[nodiscard]] Future<QString> emitterRut();
  // Leases one range, unless this terminal cannot sign its documents.
  [[nodiscard]] Future<FolioCheck> leaseBlock(int dteCode, bool active, const QString& environment);
  [[nodiscard]] Future<FolioCheck> leaseSigned(int dteCode, bool active, const QString& environment,
                                                const QString& deviceId);
  [[nodiscard]] Future<void> restoreFromBackend(const QString& deviceId, const QString& environment, std::optional<int> dteCode);

  DteContext c_;
};

}  // namespace morvia
