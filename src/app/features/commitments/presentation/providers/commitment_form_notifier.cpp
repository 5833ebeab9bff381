/*
 * Sends the writes of commitments and invoice payments down one path: each public write wraps its
 * datasource call in a lambda and hands it to guard, which publishes saving, starts the call and
 * turns its outcome into success or a failure text. These writes share a single state, so a
 * listener cannot tell from it which write an outcome belongs to; reset puts it back to idle.
 */
#include "features/commitments/presentation/providers/commitment_form_notifier.h"

#include "core/providers/on_ui.h"
#include "features/commitments/data/commitment_grpc_datasource.h"
#include "features/commitments/domain/commitment_exception.h"
#include "features/purchases/data/purchase_grpc_datasource.h"
#include "features/purchases/domain/purchase_exception.h"
#include "features/purchases/presentation/providers/purchase_providers.h"

namespace morvia {

CommitmentFormNotifier::CommitmentFormNotifier(std::shared_ptr<CommitmentGrpcDatasource> datasource,
                                               std::shared_ptr<PurchaseGrpcDatasource> purchases)
    : Notifier(CommitmentFormState::idle()), datasource_(std::move(datasource)), purchases_(std::move(purchases)) {}

void CommitmentFormNotifier::guard(const std::function<Future<void>()>& call) {
  setState(CommitmentFormState::saving());
  QFuture<void> future;
  // A call that throws while it is being started becomes a failed future, so it reaches the
  // failure state by the same route and the form does not stay in saving.
  try {
    future = call();
  } catch (...) {
    future = failedFuture<void>(std::current_exception());
  }
  onUi(
      future, this, [this] { setState(CommitmentFormState::success()); },
      [this](const Failure& failure) {
        // Commitment and purchase failures show their own text; any other kind shows the generic
        // message.
        const bool own = failure.is<CommitmentException>() || failure.is<PurchaseException>();
        setState(CommitmentFormState::failure(own ? failure.message() : unexpectedMessage()));
      });
}

void CommitmentFormNotifier::save(const QString& id, const CommitmentInput& input) {
  // The lambda holds copies of id and input. Wrapping in QFuture<void> drops the typed result, so
  // create and update return the same type.
  guard([this, id, input] {
    if (id.isEmpty()) {
      return QFuture<void>(datasource_->createCommitment(input));
    }
    return QFuture<void>(datasource_->updateCommitment(id, input));
  });
}

void CommitmentFormNotifier::deleteCommitment(const QString& id) {
  guard([this, id] { return datasource_->deleteCommitment(id); });
}

void CommitmentFormNotifier::resolve(const QString& id, QDate day, const QString& status) {
  guard([this, id, day, status] { return datasource_->resolveOccurrence(id, day, status); });
}

void CommitmentFormNotifier::markInvoicePaid(const QString& purchaseId, std::optional<QDate> paidAt) {
  // The saved order in the answer is not needed: the payables list asks again.
  guard([this, purchaseId, paidAt] { return QFuture<void>(purchases_->markInvoicePaid(purchaseId, paidAt)); });
}

void CommitmentFormNotifier::reset() { setState(CommitmentFormState::idle()); }

const Provider<CommitmentFormNotifier> commitmentFormProvider{
    [](Scope& scope) {
      return std::make_shared<CommitmentFormNotifier>(scope.read(commitmentGrpcDatasourceProvider),
                                                      scope.read(purchaseGrpcDatasourceProvider));
    },
    "commitmentFormProvider"};

}  // namespace morvia
