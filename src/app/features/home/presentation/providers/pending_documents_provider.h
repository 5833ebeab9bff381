#pragma once
// How many tax documents the cashier sent are still pending (manual facturas and credit
// notes not tied to a sale, the ones the selling screen lists to retry or withdraw), kept
// current from the database while the scope lives.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"

#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
}

class PendingDocumentsNotifier : public Notifier<int> {
 public:
  explicit PendingDocumentsNotifier(std::shared_ptr<db::AppDatabase> database, QObject* parent = nullptr);

 private:
  Subscription watch_;
};

extern const Provider<PendingDocumentsNotifier> pendingDocumentsProvider;

}  // namespace morvia
