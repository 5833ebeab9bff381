#pragma once
// The number of sales waiting for upload, followed from the sales table: it changes
// after every write to it.
#include "features/sync/domain/sale_sync_services.h"

#include "core/providers/stream.h"

namespace morvia {

class WatchedPendingSyncCount final : public PendingSyncCountNotifier {
 public:
  explicit WatchedPendingSyncCount(const Stream<qint64>& counts) {
    subscription_ = counts.listen(this, [this](const qint64& count) { setCount(count); });
  }

 private:
  Subscription subscription_;
};

}  // namespace morvia
