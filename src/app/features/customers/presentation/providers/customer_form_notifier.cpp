/*
 * Runs the create, update or delete of a customer and publishes its progress as a state for the
 * form to follow. Both operations set loading, start the call and let onUi deliver the outcome to
 * handlers that set the final state.
 */
#include "features/customers/presentation/providers/customer_form_notifier.h"

#include "core/providers/future_steps.h"
#include "features/customers/data/customer_exception.h"

namespace morvia {

namespace {
// Only a CustomerException's own message reaches the user; any other failure is replaced by the
// given fallback text.
QString messageOf(const Failure& failure, const QString& unexpected) {
  return failure.is<CustomerException>() ? failure.message() : unexpected;
}
}  // namespace

CustomerFormNotifier::CustomerFormNotifier(std::shared_ptr<CreateCustomer> create,
                                           std::shared_ptr<UpdateCustomer> update,
                                           std::shared_ptr<DeleteCustomer> remove)
    : create_(std::move(create)), update_(std::move(update)), remove_(std::move(remove)) {}

void CustomerFormNotifier::save(const std::optional<QString>& id, const CustomerFields& fields, bool active) {
  // Set before the call starts, so loading can't overwrite a result.
  setState(CustomerFormState::loading());
  onUi(
      attempt([&] { return id ? update_->call(*id, fields, active) : create_->call(fields); }), this,
      [this](const CustomerEntity& saved) { setState(CustomerFormState::success(saved)); },
      [this](const Failure& failure) {
        setState(CustomerFormState::failure(messageOf(failure, unexpectedSaveMessage())));
      });
}

void CustomerFormNotifier::remove(const QString& id) {
  setState(CustomerFormState::loading());
  // Success carries no customer here, so the state becomes deleted rather than success.
  onUi(
      attempt([&] { return remove_->call(id); }), this, [this] { setState(CustomerFormState::deleted()); },
      [this](const Failure& failure) {
        setState(CustomerFormState::failure(messageOf(failure, unexpectedDeleteMessage())));
      });
}

}  // namespace morvia
