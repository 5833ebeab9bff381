/*
 * Turns repository calls for a purchase order into states a screen can watch: loading is set
 * before the call, and the answer sets success, deleted or failure. That outcome stays until
 * reset() or the next call replaces it.
 */
#include "features/purchases/presentation/providers/purchase_form_notifier.h"

#include "core/providers/future_steps.h"
#include "core/session/session_provider.h"
#include "features/purchases/domain/purchase_exception.h"

namespace morvia {

namespace {
// A PurchaseException passes its own message on to the screen; any other kind of failure is
// replaced by the caller's general text.
QString messageOf(const Failure& failure, const QString& unexpected) {
  return failure.is<PurchaseException>() ? failure.message() : unexpected;
}
}  // namespace

PurchaseFormNotifier::PurchaseFormNotifier(std::shared_ptr<PurchaseRepository> repository,
                                           std::shared_ptr<SessionNotifier> session)
    : repository_(std::move(repository)), session_(std::move(session)) {}

QString PurchaseFormNotifier::userId() const {
  // The session notifier itself may be null, which counts as having no session.
  const auto s = session_ ? session_->session() : std::nullopt;
  return s ? s->userId : QString();
}

void PurchaseFormNotifier::save(const PurchaseSave& order) {
  setState(PurchaseFormState::loading());
  // The lambda borrows order by reference, so it has to be called before save() returns; the two
  // answer lambdas below do not touch order.
  onUi(
      attempt([&] {
        if (!order.id) {
          // The creator's id is read at this moment and sent only here; an update does not carry
          // it.
          return repository_->createPurchase(NewPurchase{order.storeId, order.supplierId, userId(), order.orderedAt,
                                                         order.expectedAt, order.notes, order.items, order.reference});
        }
        return repository_->updatePurchase(PurchaseUpdate{*order.id, order.storeId, order.supplierId,
                                                          order.status.value_or(purchase_status::kDraft),
                                                          order.orderedAt, order.expectedAt, order.notes, order.items,
                                                          order.reference, order.invoiceDueDate,
                                                          order.invoiceAmountCents});
      }),
      this, [this](const PurchaseDetailEntity& saved) { setState(PurchaseFormState::success(saved)); },
      [this](const Failure& failure) {
        setState(PurchaseFormState::failure(messageOf(failure, unexpectedSaveMessage())));
      });
}

void PurchaseFormNotifier::remove(const QString& id) {
  setState(PurchaseFormState::loading());
  onUi(
      attempt([&] { return repository_->deletePurchase(id); }), this,
      [this] { setState(PurchaseFormState::deleted()); },
      [this](const Failure& failure) {
        setState(PurchaseFormState::failure(messageOf(failure, unexpectedDeleteMessage())));
      });
}

Future<PurchaseDetailEntity> PurchaseFormNotifier::loadDetail(const QString& id) const {
  // The future is passed on as it is, without messageOf(), so the caller gets the original failure
  // and words it itself.
  return repository_->getPurchase(id);
}

}  // namespace morvia
