#pragma once
// The documents the cashier sent (manual facturas, credit notes) that are still pending,
// oldest first, kept current from the database while the scope lives: the selling screen
// and the manual invoice show them with their retry and withdrawal.
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "core/providers/stream.h"
#include "features/dte/domain/dte_services.h"

#include <QtCore/QList>

#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
struct ManualInvoicesLocalData;
}  // namespace db

// A stored row as the list shows it; a row whose stored lines cannot be read shows no
// lines and says why.
WaitingFactura waitingFacturaOf(const db::ManualInvoicesLocalData& row);

class WaitingFacturasNotifier : public Notifier<QList<WaitingFactura>> {
 public:
  explicit WaitingFacturasNotifier(std::shared_ptr<db::AppDatabase> database, QObject* parent = nullptr);

 private:
  std::shared_ptr<db::AppDatabase> database_;
  Subscription watch_;
};

std::shared_ptr<WaitingFacturasNotifier> makeWaitingFacturasNotifier(Scope& scope);

inline const Provider<WaitingFacturasNotifier> waitingFacturasProvider{makeWaitingFacturasNotifier,
                                                                      "waitingFacturasProvider"};

}  // namespace morvia
