#pragma once
// The CAF ranges of one environment for the folio section, and the CAF upload.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/dte/domain/usecases/sii_usecases.h"
#include "features/dte/presentation/providers/sii_cert_state.h"
#include "platform/future.h"

#include <QtCore/QFuture>

#include <memory>

namespace morvia {

class SiiFolioNotifier : public Notifier<SiiFolioState> {
 public:
  SiiFolioNotifier(ListSiiFolios list, UploadSiiCaf upload, QObject* parent = nullptr);

  // Never fails: the outcome is in the state.
  Future<void> load(const QString& environment);
  // True when the CAF was registered on the server. When the list cannot be fetched
  // again afterwards, the new range is added to the list shown and the reload's
  // failure is the action error.
  [[nodiscard]] Future<bool> uploadCaf(const QByteArray& bytes, const QString& environment, const QString& fileName,
                          qint64 nextFolio);

 private:
  ListSiiFolios list_;
  UploadSiiCaf upload_;
};

std::shared_ptr<SiiFolioNotifier> makeSiiFolioNotifier(Scope& scope);

}  // namespace morvia
