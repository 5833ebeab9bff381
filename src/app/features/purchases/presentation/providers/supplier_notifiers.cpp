/*
 * Sends supplier requests and turns their outcome into notifier state. A call is started through
 * attempt and its answer handled through onUi, with one callback for the result and one for the
 * failure. The message of a SupplierException reaches the user as it is, while other failures get
 * a fixed text.
 */
#include "features/purchases/presentation/providers/supplier_notifiers.h"

#include "core/providers/future_steps.h"
#include "features/purchases/data/supplier_grpc_datasource.h"

namespace morvia {

void SupplierListNotifier::load() {
  setState(SupplierListState::loading());
  fetch(QString());
}

void SupplierListNotifier::fetch(const QString& search) {
  // If a second fetch raises the counter from 4 to 5 while the first is pending, the first answer
  // still holds 4 and is ignored, whether it is a result or a failure.
  const quint64 generation = ++generation_;
  onUi(
      attempt([&] { return source_->listSuppliers(kPageSize, search); }), this,
      [this, generation, search](const SupplierListResult& result) {
        if (generation == generation_) setState(SupplierListState::loaded(result, search));
      },
      [this, generation](const Failure& failure) {
        if (generation != generation_) return;
        setState(SupplierListState::failure(failure.is<SupplierException>() ? failure.message() : unexpectedMessage()));
      });
}

template <class T>
void SupplierFormNotifier::follow(QFuture<T> call, SupplierFormState done, const QString& unexpected) {
  onUi(
      call, this,
      [this, done](auto&&...) {
        // The write is announced before the form changes state, so listening lists are told before
        // anyone reacts to the finished form. Without a SupplierWrites object the announcement is
        // skipped.
        if (writes_) Q_EMIT writes_->written();
        setState(done);
      },
      [this, unexpected](const Failure& failure) {
        setState(SupplierFormState::failure(failure.is<SupplierException>() ? failure.message() : unexpected));
      });
}

void SupplierFormNotifier::save(const std::optional<QString>& id, const SupplierFields& fields, bool active) {
  setState(SupplierFormState::loading());
  if (id) {
    follow(attempt([&] { return source_->updateSupplier(*id, fields, active); }), SupplierFormState::success(),
           unexpectedSaveMessage());
  } else {
    follow(attempt([&] { return source_->createSupplier(fields); }), SupplierFormState::success(),
           unexpectedSaveMessage());
  }
}

void SupplierFormNotifier::remove(const QString& id) {
  setState(SupplierFormState::loading());
  follow(attempt([&] { return source_->deleteSupplier(id); }), SupplierFormState::deleted(), unexpectedDeleteMessage());
}

}  // namespace morvia
