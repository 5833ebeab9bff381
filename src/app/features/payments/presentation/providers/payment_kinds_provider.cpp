/*
 * Publishes the local table's payment kinds as an asynchronous state, starting the first read from
 * the constructor. A refresh sets loading, converts the database rows to entities and then
 * publishes a list or a failure. Reads may overlap, and generation_ decides which one counts:
 * after two quick calls it is 2, so the result carrying 1 is dropped.
 */
#include "features/payments/presentation/providers/payment_kinds_provider.h"

#include "core/providers/on_ui.h"
#include "database/app_database.h"
#include "database/daos/reference_daos.h"
#include "database/database_providers.h"

namespace morvia {

PaymentKindsNotifier::PaymentKindsNotifier(std::shared_ptr<db::AppDatabase> database)
    : Notifier(PaymentKindsState::loading()), database_(std::move(database)) {
  refresh();
}

void PaymentKindsNotifier::refresh() {
  setState(state().toLoading());
  auto rows = database_->paymentKindsDao().getAll().then(QtFuture::Launch::Sync, [](const QList<db::PaymentKind>& rows) {
    QList<PaymentKindEntity> kinds;
    kinds.reserve(rows.size());
    for (const auto& r : rows)
      kinds.append({r.code, r.label, r.description.value_or(QString()), r.requiresReference, r.requiresChange,
                    r.allowsPartial, r.isCashEquivalent});
    return kinds;
  });
  // Only the newest read may publish: an older one finishing late must not win.
  const int generation = ++generation_;
  onUi(
      std::move(rows), this,
      [this, generation](const QList<PaymentKindEntity>& kinds) {
        if (generation == generation_) setState(PaymentKindsState::data(kinds));
      },
      [this, generation](const Failure& f) {
        // The failure carries the list held at that moment, so a failed refresh does not take away
        // kinds already shown.
        if (generation == generation_) setState(PaymentKindsState::error(f, state().valueOrNull()));
      });
}

const Provider<PaymentKindsNotifier> paymentKindsProvider{
    [](Scope& scope) { return std::make_shared<PaymentKindsNotifier>(scope.read(db::appDatabaseProvider)); },
    "paymentKindsProvider"};

}  // namespace morvia
