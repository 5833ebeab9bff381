#pragma once
// The folio lease pool: a range with free folios before a sale is charged, one more
// range when the current one is 90 % used and no other has folios, and the terminal's
// ranges restored from the server. Folios themselves are taken by the emissions
// (SiiFolioDao::assignNextFolio), one per transaction.
#include "features/dte/data/services/dte_context.h"

#include <QtCore/QFuture>
#include <QtCore/QObject>

namespace morvia {

struct FolioEnsureResult {
  std::optional<QString> error;
  bool offline = false;
  bool ok = false;
  static FolioEnsureResult success() { return {std::nullopt, false, true}; }
  static FolioEnsureResult failure(const QString& text, bool offline = false) { return {text, offline, false}; }
};

class FolioOrchestratorImpl : public QObject {
 public:
  explicit FolioOrchestratorImpl(DteContext context, QObject* parent = nullptr);

  QFuture<FolioEnsureResult> ensureFoliosFor(int dteCode);
  QFuture<void> maybeRecharge(int dteCode);
  QFuture<void> restoreLeases();

  // "DTE <code>, ambiente certificación|producción."
  static QString contextLabel(int dteCode, const QString& environment);
  // Whether the current range [start, end] with `next` to hand out asks for another.
  static bool wantsRecharge(qint64 start, qint64 end, qint64 next, qint64 blocksWithFolios);

 private:
  QFuture<bool> hasFolios(int dteCode, const QString& environment);
  QFuture<FolioEnsureResult> leaseBlock(int dteCode, bool active, const QString& environment);
  QFuture<void> restoreFromBackend(const QString& deviceId, const QString& environment, std::optional<int> dteCode);

  DteContext c_;
};

}  // namespace morvia
