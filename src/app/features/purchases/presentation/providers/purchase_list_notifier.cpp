/*
 * Keeps a search text and a status filter and fetches the orders for both together. Changing
 * either one goes through fetch(), whose numbered requests let only the latest answer become the
 * state.
 */
#include "features/purchases/presentation/providers/purchase_list_notifier.h"

#include "core/providers/future_steps.h"
#include "features/purchases/domain/purchase_exception.h"

namespace morvia {

const QList<PurchaseStatusFilter>& purchaseStatusFilters() {
  static const QList<PurchaseStatusFilter> filters{
      {QString(), QStringLiteral("Todas")},
      {purchase_status::kPending, QStringLiteral("Pendientes")},
      {purchase_status::kPartial, QStringLiteral("Parciales")},
      {purchase_status::kReceived, QStringLiteral("Recibidas")},
      {purchase_status::kCancelled, QStringLiteral("Canceladas")},
  };
  return filters;
}

void PurchaseListNotifier::load(const QString& storeId) {
  setState(PurchaseListState::loading());
  search_.clear();
  fetch(storeId);
}

// The loading state is not set here, so the former list stays in the state until the answer
// arrives.
void PurchaseListNotifier::search(const QString& storeId, const QString& text) {
  search_ = text;
  fetch(storeId);
}

void PurchaseListNotifier::filterByStatus(const QString& storeId, const QString& status) {
  status_ = status;
  fetch(storeId);
}

void PurchaseListNotifier::fetch(const QString& storeId) {
  // An answer overtaken by a newer search or filter is dropped: the list always matches
  // what the field and the chips show.
  const quint64 generation = ++generation_;
  // Copies go with the request, so the loaded state names the search and filter it was asked with.
  const QString search = search_;
  const QString status = status_;
  onUi(
      attempt([&] { return repository_->listPurchases(search, status, storeId); }), this,
      [this, generation, search, status](const PurchaseListResult& result) {
        // If "a" is request 1 and "ab" request 2, the answer to 1 finds generation_ at 2 and is
        // dropped, whichever arrives first.
        if (generation != generation_) return;
        setState(PurchaseListState{PurchaseListState::Kind::loaded, result.purchases, result.total, search, status, {}});
      },
      [this, generation](const Failure& failure) {
        // A late failure is dropped as well, so it cannot cover the list of a newer request.
        if (generation != generation_) return;
        setState(PurchaseListState::failure(failure.is<PurchaseException>() ? failure.message() : unexpectedMessage()));
      });
}

}  // namespace morvia
