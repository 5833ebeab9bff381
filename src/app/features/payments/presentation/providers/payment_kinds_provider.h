#pragma once
// The payment kinds of the local table, by label, kept for the life of the process and
// read again when the payment kinds are synchronised.
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/scope.h"
#include "features/payments/domain/payment_kind_entity.h"

#include <QtCore/QList>

#include <memory>

namespace morvia {

namespace db {
class AppDatabase;
}

using PaymentKindsState = AsyncValue<QList<PaymentKindEntity>>;

class PaymentKindsNotifier : public Notifier<PaymentKindsState> {
 public:
  explicit PaymentKindsNotifier(std::shared_ptr<db::AppDatabase> database);

  // Reads the table again; the previous list stays visible while loading.
  void refresh();

 private:
  std::shared_ptr<db::AppDatabase> database_;
  int generation_ = 0;
};

extern const Provider<PaymentKindsNotifier> paymentKindsProvider;

}  // namespace morvia
